#include "TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

std::string Escaped(const std::string& text)
{
    static const char* digits = "0123456789ABCDEF";
    std::string result = "\"";
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
            result += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        else
            result += static_cast<char>(c);
    return result + "\"";
}

std::string MakeTemporaryDirectory(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    return std::string(buffer.data());
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

TEnvironmentVariable::TEnvironmentVariable(std::string name,
                                           const std::optional<std::string>& value)
    : FName(std::move(name))
{
    if (const char* old = std::getenv(FName.c_str()))
        FOld = old;
    if (value)
        setenv(FName.c_str(), value->c_str(), 1);
    else
        unsetenv(FName.c_str());
}

TEnvironmentVariable::~TEnvironmentVariable()
{
    if (FOld)
        setenv(FName.c_str(), FOld->c_str(), 1);
    else
        unsetenv(FName.c_str());
}

TTemporaryDirectory::TTemporaryDirectory() : FPath(MakeTemporaryDirectory("qe-test-")) {}

TTemporaryDirectory::~TTemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

#include "QtBridge.h"
#include "TApplication.h"
#include "TForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

void QueueAction(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

TForm* ActiveModalForm()
{
    return dynamic_cast<TForm*>(ControlOfWidget(QApplication::activeModalWidget()));
}

void WhenModalFormShows(std::function<void(TForm* form)> action)
{
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, clock, action = std::move(action)]
                     {
                         TForm* form = ActiveModalForm();
                         if (!form && clock->elapsed() < 5000)
                             return;
                         poll->stop();
                         poll->deleteLater();
                         delete clock;
                         if (form)
                         {
                             action(form);
                             return;
                         }
                         // Whatever is modal now would wait forever: end it, and fail.
                         ADD_FAILURE() << "no modal form came up";
                         if (QWidget* modal = QApplication::activeModalWidget())
                             modal->close();
                     });
    poll->start(2);
}

void SendKey(TControl* control, const std::string& key)
{
    QWidget* target = control->Widget();
    if (QWidget* focus = target->focusWidget(); focus && target->isWindow())
        target = focus;
    const QKeySequence sequence(QString::fromStdString(key));
    if (sequence.isEmpty())
        throw std::runtime_error("unknown key " + key);
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

namespace
{
Qt::MouseButton QtButton(TMouseButton button)
{
    switch (button)
    {
    case TMouseButton::Right:
        return Qt::RightButton;
    case TMouseButton::Middle:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}

Qt::KeyboardModifiers QtModifiers(TShiftState shift)
{
    Qt::KeyboardModifiers modifiers;
    if (shift & ssShift)
        modifiers |= Qt::ShiftModifier;
    if (shift & ssCtrl)
        modifiers |= Qt::ControlModifier;
    if (shift & ssAlt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// Where the last mouse input put the pointer, on the screen.
QPoint LastPointer;

// The top-level window and the point in it.
QWindow* WindowAt(TControl* control, int x, int y, QPoint& point)
{
    QWidget* widget = control->Widget();
    QWidget* window = widget->window();
    point = widget->mapTo(window, QPoint(x, control->GetHeight() - 1 - y));
    if (!window->windowHandle())
        throw std::runtime_error("the control's window is not shown");
    return window->windowHandle();
}

// As WindowAt, for input that puts the pointer there.
QWindow* PointerTo(TControl* control, int x, int y, QPoint& point)
{
    QWindow* window = WindowAt(control, x, y, point);
    LastPointer = window->mapToGlobal(point);
    return window;
}
} // namespace

void MousePress(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    QPoint point;
    QWindow* window = PointerTo(control, x, y, point);
    QTest::mousePress(window, QtButton(button), QtModifiers(shift), point);
}

void MouseRelease(TControl* control, int x, int y, TMouseButton button, TShiftState shift)
{
    QPoint point;
    QWindow* window = PointerTo(control, x, y, point);
    QTest::mouseRelease(window, QtButton(button), QtModifiers(shift), point);
}

namespace
{
// The window the pointer is in. The test's moves bring it in and out as the window system
// would: QTest's moves give enter and leave notices between the widgets of one window only.
QPointer<QWindow> PointerWindow;

void LeavePointerWindow()
{
    if (!PointerWindow)
        return;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(PointerWindow, &leave);
    PointerWindow = nullptr;
}
} // namespace

void MouseMove(TControl* control, int x, int y)
{
    QPoint point;
    QWindow* window = WindowAt(control, x, y, point);
    const QPoint global = window->mapToGlobal(point);
    if (window != PointerWindow)
    {
        LeavePointerWindow();
        // The toolkit drops a move to where the pointer already is; coming back in at that
        // very point (in a new window, say) is a move all the same.
        if (global == LastPointer && QGuiApplication::mouseButtons() == Qt::NoButton)
            QTest::mouseMove(window, QPoint(-1, -1));
        QEnterEvent enter(point, point, global);
        QCoreApplication::sendEvent(window, &enter);
        PointerWindow = window;
    }
    LastPointer = global;
    QTest::mouseMove(window, point);
}

void MouseLeaveWindows()
{
    LeavePointerWindow();
}

void RestPointer(TControl* control, int x, int y)
{
    QWidget* widget = control->Widget();
    const QPoint point(x, control->GetHeight() - 1 - y);
    QHelpEvent help(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &help);
}

TTestHelp::TTestHelp()
{
    std::string panels;
    for (int context = 1; context <= 10; ++context)
        panels += "<h2><a name=\"" + std::to_string(context) + "\">Panel " +
                  std::to_string(context) + "</a></h2>\n";
    WriteFileBytes(FDirectory.File("qe.hlp"), "<html><body>" + panels + "</body></html>\n");
    Application->SetHelpFile(FDirectory.File("qe.hlp"));
    Application->ConnectHelp();
}

TTestHelp::~TTestHelp()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("qeHelpWindow"))
            window->hide();
}

std::string TopTextLine(QTextBrowser* browser)
{
    for (QTextBlock block = browser->cursorForPosition(QPoint(2, 2)).block(); block.isValid();
         block = block.next())
    {
        const QString text = block.text().remove(QChar(0x200B)).trimmed();
        if (!text.isEmpty())
            return text.toStdString();
    }
    return std::string();
}

std::string ShownHint()
{
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

void MouseDoubleClick(TControl* control, int x, int y, TMouseButton button)
{
    QPoint point;
    QWindow* window = PointerTo(control, x, y, point);
    QTest::mouseDClick(window, QtButton(button), Qt::KeyboardModifiers(), point);
}

void ProcessPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TCurrentDirectory::TCurrentDirectory(const std::string& path)
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer))
        FOld = buffer;
    if (chdir(path.c_str()) != 0)
        ADD_FAILURE() << "cannot change to " << path;
}

TCurrentDirectory::~TCurrentDirectory()
{
    if (!FOld.empty() && chdir(FOld.c_str()) != 0)
        ADD_FAILURE() << "cannot change back to " << FOld;
}

TLockHolder::TLockHolder(const std::string& fileName)
{
    int ready[2];
    if (pipe(ready) != 0 || pipe(FRelease) != 0)
        return;
    FChild = fork();
    if (FChild == 0)
    {
        // Only the test's end of the release pipe may keep it open; and should the test
        // never let go, the holder gives up by itself.
        close(FRelease[1]);
        close(ready[0]);
        alarm(60);
        const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        const char answer = fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
        (void)write(ready[1], &answer, 1);
        char ignored;
        (void)read(FRelease[0], &ignored, 1);
        _exit(0);
    }
    close(ready[1]);
    close(FRelease[0]);
    char answer = '0';
    if (read(ready[0], &answer, 1) == 1 && answer == '1')
        FLocked = true;
    close(ready[0]);
}

TLockHolder::~TLockHolder()
{
    if (FChild > 0)
    {
        close(FRelease[1]);
        int status = 0;
        waitpid(FChild, &status, 0);
    }
}
