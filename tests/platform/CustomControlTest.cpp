// Controls that paint themselves: Redraw on the persistent picture, repaint requests, and
// drawing outside a paint that shows without a repaint.

#include "QtBridge.h"
#include "TApplication.h"
#include "TCustomControl.h"
#include "TForm.h"
#include "TPointers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr TColor Red = 0xFF0000;
constexpr TColor Blue = 0x0000FF;

// Paints its background and a red pixel at its lower-left corner, and remembers every area
// it was asked to paint.
class TProbeControl : public TCustomControl
{
public:
    explicit TProbeControl(TComponent* owner) : TCustomControl(owner) { SetColor(Blue); }

    void Redraw(const TRect& rect) override
    {
        // Recorded before the possible throw, so a failed paint counts as a request too.
        Requests.push_back(rect);
        if (Throw)
            throw Exception("The picture cannot be drawn");
        TCanvas* canvas = GetCanvas();
        // No colour is passed, so the fill uses the brush, which each paint sets to the control's
        // colour.
        canvas->FillRect(rect);
        canvas->SetPixel(0, 0, Red);
    }

    std::vector<TRect> Requests;
    bool Throw = false;
};

// The pixels the window system shows for a widget, top row first.
QImage Shown(QWidget* widget)
{
    // The whole window is grabbed and then cut down to the widget's area, so the result is what is
    // on screen and not what the control's canvas holds.
    QWidget* window = widget->window();
    const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(window->winId());
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    return pixmap.toImage().copy(QRect(origin, widget->size()));
}

TColor ShownPixel(TControl& control, int x, int y)
{
    const QImage image = Shown(control.Widget());
    // The grabbed image counts rows from the top, the control from the bottom: in a control 40
    // pixels high, y = 0 is row 39.
    return image.pixel(x, image.height() - 1 - y) & 0xFFFFFF;
}

struct TFixture
{
    TForm Form{nullptr};
    TProbeControl* Probe = nullptr;

    TFixture()
    {
        Form.SetWindowPos(100, 100, 200, 150);
        // The form owns the probe, so the fixture never deletes it.
        Probe = new TProbeControl(&Form);
        Probe->SetWindowPos(10, 20, 60, 40);
        Probe->SetParent(&Form);
        Form.Show();
        // Grabbing the screen makes sense only once the window is exposed. The paints caused by
        // showing it are then dropped from Requests, so each test starts with an empty list.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.Widget()->window()));
        Application->ProcessMessages();
        Probe->Requests.clear();
    }
};
} // namespace

TEST(TCustomControl, PaintsThroughRedrawWithTheOriginAtTheLowerLeft)
{
    TFixture f;
    f.Probe->Invalidate();
    f.Probe->Update();
    ASSERT_FALSE(f.Probe->Requests.empty()) << "Update paints before returning";
    // The control is 60 x 40 and the edges are inclusive, hence 59 and 39.
    EXPECT_EQ(f.Probe->Requests.back(), (TRect{0, 0, 59, 39}));
    EXPECT_EQ(ShownPixel(*f.Probe, 0, 0), Red);
    EXPECT_EQ(ShownPixel(*f.Probe, 59, 39), Blue);
    EXPECT_EQ(f.Probe->GetCanvas()->GetPixel(0, 0), Red);
}

TEST(TCustomControl, InvalidatedAreaIsRedrawnAtOnceByUpdate)
{
    TFixture f;
    const TRect area{5, 3, 20, 12};
    f.Probe->InvalidateRect(area);
    EXPECT_TRUE(f.Probe->Requests.empty()) << "invalidating alone paints later";
    f.Probe->Update();
    ASSERT_EQ(f.Probe->Requests.size(), 1u);
    EXPECT_EQ(f.Probe->Requests.front(), area);
}

TEST(TCustomControl, DrawingOutsideAPaintShowsWithoutARedraw)
{
    TFixture f;
    TCanvas* canvas = f.Probe->GetCanvas();
    TPen& pen = canvas->GetPen();
    pen.SetMode(TPenMode::Invert);
    canvas->Line(30, 0, 30, 39);
    // The canvas and its pen persist between calls, so the mode is set back before anything else
    // draws with it.
    pen.SetMode(TPenMode::Overpaint);
    Application->ProcessMessages();
    EXPECT_TRUE(f.Probe->Requests.empty()) << "no Redraw for drawing on the canvas";
    // Blue 0x0000FF inverted is 0xFFFF00.
    EXPECT_EQ(ShownPixel(*f.Probe, 30, 20), ~Blue & 0xFFFFFF);

    // Drawn again, the inverted line is gone from the screen.
    pen.SetMode(TPenMode::Invert);
    canvas->Line(30, 0, 30, 39);
    pen.SetMode(TPenMode::Overpaint);
    f.Probe->Update();
    EXPECT_TRUE(f.Probe->Requests.empty());
    EXPECT_EQ(ShownPixel(*f.Probe, 30, 20), Blue);
}

TEST(TCustomControl, EachPaintStartsWithoutAClipAndWithTheControlsColours)
{
    TFixture f;
    TCanvas* canvas = f.Probe->GetCanvas();
    // A clip of one pixel and a Red brush are left behind on purpose; the next paint has to
    // discard both before it calls Redraw.
    canvas->SetClipRect(TRect{0, 0, 0, 0});
    canvas->GetBrush().SetColor(Red);
    f.Probe->Invalidate();
    f.Probe->Update();
    EXPECT_FALSE(canvas->HasClipRegion());
    EXPECT_EQ(canvas->GetBrush().GetColor(), Blue);
    EXPECT_EQ(ShownPixel(*f.Probe, 40, 30), Blue);
}

TEST(TCustomControl, AnErrorInRedrawIsReportedAfterThePaint)
{
    TFixture f;
    std::string reported;
    auto* poll = new QTimer(qApp);
    // The message box runs its own event loop and would block the test, so a timer that fires
    // inside that loop reads its text and closes it.
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, &reported, &f]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box)
                             return;
                         reported = box->text().toStdString();
                         // Switched off before the box closes, so that a repaint of the area it
                         // covered does not raise the error again.
                         f.Probe->Throw = false;
                         box->done(QMessageBox::Ok);
                         // Deleted later because the timer is still delivering its signal here.
                         poll->deleteLater();
                     });
    poll->start(5);
    f.Probe->Throw = true;
    f.Probe->Invalidate();
    f.Probe->Update();
    EXPECT_TRUE(reported.empty()) << "no box inside the paint";
    // Waits up to 200 times 10 ms, about two seconds, with events being processed so that the
    // delayed report can appear.
    for (int i = 0; i < 200 && reported.empty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(reported, "The picture cannot be drawn");
}

TEST(TPointers, SystemPointersAre32PixelImagesDrawnFromTheirLowerLeftCorner)
{
    for (int id = 0; id < SystemPointerCount; ++id)
    {
        int width = 0;
        int height = 0;
        GetSystemPointerSize(id, width, height);
        EXPECT_EQ(width, 32) << id;
        EXPECT_EQ(height, 32) << id;
        EXPECT_FALSE(SystemPointerImage(id, 1.0).isNull()) << id;

        TCanvas canvas(80, 80);
        canvas.FillRect(TRect{0, 0, 79, 79}, 0x336699);
        DrawSystemPointer(canvas, id, 10, 20);
        int drawn = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (canvas.GetPixel(x, y) != 0x336699)
                {
                    ++drawn;
                    // An image 32 pixels wide placed at 10 ends at 10 + 32 - 1 = 41, and at 20 it
                    // ends at 51.
                    EXPECT_TRUE(x >= 10 && x <= 41 && y >= 20 && y <= 51)
                        << "pointer " << id << " drew at " << x << "," << y;
                }
        EXPECT_GT(drawn, 0) << id;
    }

    // Starting from -1 shows that an unknown number sets both sizes to 0 instead of leaving them
    // alone.
    int width = -1;
    int height = -1;
    GetSystemPointerSize(19, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST(TPointers, TheArrowPointsToTheTopLeft)
{
    TCanvas canvas(32, 32);
    canvas.FillRect(TRect{0, 0, 31, 31}, 0x336699);
    DrawSystemPointer(canvas, spArrow, 0, 0);
    int top = 0;
    int bottom = 0;
    // Compares the 8 x 8 squares in the upper-left and lower-left corners; 31 - y counts down from
    // the top row. Each comparison adds 1 for a pixel that was drawn.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
        {
            top += canvas.GetPixel(x, 31 - y) != 0x336699;
            bottom += canvas.GetPixel(x, y) != 0x336699;
        }
    EXPECT_GT(top, bottom);
}
