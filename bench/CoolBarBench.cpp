// The cool bar under load, offscreen, at the device pixel ratio the environment gives
// (QT_SCALE_FACTOR): the full repaint of a 1,920-pixel bar of 30 sections with images and
// texts over a tiled background of 8 x 8 and of 1 x 1 pixels, and a move of the pointer that
// changes the hot section. Prints one line per figure (median of the runs, the goal, met or
// MISSED) and a final "N of M goals met". Never fails.
//
// Usage: CoolBarBench [--runs N]

#include "TApplication.h"
#include "TBitmap.h"
#include "TForm.h"
#include "TImageList.h"
#include "coolbar2.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since)
{
    return std::chrono::duration<double>(TClock::now() - since).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<TImageList> Images()
{
    auto list = std::make_unique<TImageList>(nullptr);
    for (int i = 0; i < 3; ++i)
    {
        TBitmap image(16, 16);
        TBitmap mask(16, 16, true);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool shows = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 50;
                image.SetPixel(x, y, shows ? 0x204080u * static_cast<TColor>(i + 1) : 0);
                mask.SetPixel(x, y, shows ? 0 : 0xFFFFFF);
            }
        list->Add(image, &mask);
    }
    return list;
}

std::unique_ptr<TBitmap> Tile(int size)
{
    auto tile = std::make_unique<TBitmap>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            tile->SetPixel(x, y, static_cast<TColor>(0x406080 + x * 0x100 + y * 0x10000));
    return tile;
}

// A move of the pointer over the bar as the window system delivers it.
void MovePointer(TCoolBar2* bar, int x, int y)
{
    QWidget* widget = bar->Widget();
    const QPointF point(x, bar->GetHeight() - 1 - y);
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TApplication application;
    const std::unique_ptr<TImageList> images = Images();

    TForm form(nullptr);
    form.SetWindowPos(0, 0, 1940, 100);
    auto* bar = new TCoolBar2(&form);
    bar->SetParent(&form);
    bar->SetAlign(TAlign::None);
    bar->SetWindowPos(10, 10, 1920, 50);
    bar->SetImages(images.get());
    bar->SetShowImages(true);
    bar->SetShowText(true);
    for (int i = 0; i < 30; ++i)
    {
        TCoolSection2* section = bar->GetSections()->Add();
        section->SetText("Tool " + std::to_string(i));
        section->SetImage(i % 3);
        section->SetHotImage((i + 1) % 3);
        section->SetDisabled(i % 7 == 6);
    }
    form.Show();
    application.ProcessMessages();
    bar->Update();

    const double ratio = bar->Widget()->devicePixelRatioF();
    int met = 0;
    int goals = 0;
    const auto report = [&](const std::string& label, const std::vector<double>& times, double goal)
    {
        const double median = Median(times);
        const bool ok = median <= goal;
        met += ok;
        ++goals;
        std::printf("%-64s %7.2f ms  (goal %.0f ms)  %s\n", label.c_str(), median * 1000,
                    goal * 1000, ok ? "met" : "MISSED");
    };
    char scale[32];
    std::snprintf(scale, sizeof scale, ", ratio %g", ratio);

    for (int size : {8, 1})
    {
        bar->SetBackgroundBitmap(Tile(size).get());
        application.ProcessMessages();
        bar->Update();
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
        {
            const TClock::time_point start = TClock::now();
            bar->Invalidate();
            bar->Update();
            times.push_back(Seconds(start));
        }
        report("cool bar: full repaint, 30 sections, " + std::to_string(size) + " x " +
                   std::to_string(size) + " tile" + scale,
               times, 0.016);
    }

    std::vector<double> moves;
    for (int run = 0; run < runs * 10; ++run)
    {
        const int section = run % 29;
        const int x = section * 64 + 30;
        const TClock::time_point start = TClock::now();
        MovePointer(bar, x, 25);
        moves.push_back(Seconds(start));
    }
    report(std::string("cool bar: a move that changes the hot section") + scale, moves, 0.002);
    std::printf("%d of %d goals met\n", met, goals);
    return 0;
}
