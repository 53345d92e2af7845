/*
 * Runs the program on Qt's event loop. The main form is created first by its own call; Run then
 * creates the other registered forms, shows the main one and blocks in a local loop until
 * Terminate quits it. Handlers pass through SafeCall, which turns an escaping exception into an
 * error box, and queued calls take the same way once the loop reaches them.
 */
#include "TApplication.h"

#include "QtBridge.h"
#include "THelpWindow.h"
#include "TScreen.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
}

TApplication::~TApplication()
{
    // The forms go with the application; the help window with them.
    delete FHelpWindow;
    FHelpWindow = nullptr;
    // The count is read again each round: the loop relies on a deleted component leaving the list.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    if (Application == this)
        Application = nullptr;
}

std::vector<TAutoCreateForm>& AutoCreateForms()
{
    // Made on the first call, so forms can register during static set-up whatever the order of the
    // source files.
    static std::vector<TAutoCreateForm> forms;
    return forms;
}

void TApplication::CreateMainForm()
{
    for (auto& registered : AutoCreateForms())
        if (registered.IsMainForm)
        {
            FMainForm = registered.Create(this);
            return;
        }
}

void TApplication::CreateForms()
{
    for (auto& registered : AutoCreateForms())
        if (!registered.IsMainForm)
            registered.Create(this);
    if (!FHelpFile.empty())
        ConnectHelp();
}

void TApplication::ShowMainForm()
{
    if (FMainForm)
        FMainForm->Show();
}

void TApplication::Run()
{
    CreateForms();
    if (!FMainForm)
        return;
    ShowMainForm();
    // Terminate may come while the forms are created or shown, when there is no loop to quit yet;
    // the flag then keeps it from starting.
    if (FTerminated)
        return;
    QEventLoop loop;
    FLoop = &loop;
    loop.exec();
    FLoop = nullptr;
}

void TApplication::Terminate()
{
    FTerminated = true;
    if (FLoop)
        static_cast<QEventLoop*>(FLoop)->quit();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::QueueAsyncCall(std::function<void()> call)
{
    // The queued call holds this pointer, so the application object must still exist when it runs.
    QMetaObject::invokeMethod(
        qApp, [this, call = std::move(call)] { SafeCall(call); }, Qt::QueuedConnection);
}

void TApplication::LeaveModal()
{
    // With two dialogs open, the first leave goes from 2 to 1 and returns; the second reaches 0
    // and queues the notice.
    if (--FModalLevel > 0 || !OnModalEnd)
        return;
    QueueAsyncCall(
        [this]
        {
            if (FModalLevel == 0 && OnModalEnd)
                OnModalEnd(this);
        });
}

void TApplication::HandleException(const std::exception& error)
{
    // A handler that threw may not have got round to restoring the cursor it set.
    if (Screen)
        Screen->SetCursor(crDefault);
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, ToQString(FTitle.empty() ? "Error" : FTitle),
                    ToQString(error.what()), QMessageBox::Ok, parent);
    box.setObjectName("qeExceptionBox");
    ExecModalDialog(box);
}

void TApplication::SafeCall(const std::function<void()>& handler)
{
    try
    {
        handler();
    }
    catch (const std::exception& error)
    {
        HandleException(error);
    }
    catch (...)
    {
        // Not one of ours nor the standard library's: all that can be said is that it came.
        HandleException(Exception("Unexpected error"));
    }
}

void Guarded(const std::function<void()>& handler)
{
    if (Application)
        Application->SafeCall(handler);
    else
        handler();
}

void TApplication::SetHint(const std::string& value)
{
    if (value == FHint)
        return;
    // Stored before the notice, so that OnHint reads the new text.
    FHint = value;
    if (OnHint)
        SafeCall([this] { OnHint(this); });
}

void TApplication::ConnectHelp()
{
    delete FHelpWindow;
    // An empty file name opens nothing and ends in the same box as a failed opening.
    FHelpWindow = FHelpFile.empty() ? nullptr : THelpWindow::Open(FHelpFile);
    if (!FHelpWindow)
        ShowNoHelp();
}

// A help command without help must not simply do nothing: the user would not know why.
void TApplication::ShowNoHelp()
{
    const QString text = FHelpFile.empty()
                             ? QStringLiteral("No help file was found.")
                             : QStringLiteral("Application failed to initialize help.");
    QMessageBox box(QMessageBox::Critical, ToQString(FTitle.empty() ? "Help" : FTitle), text,
                    QMessageBox::Ok);
    box.setObjectName("qeHelpErrorBox");
    ExecModalDialog(box);
}

void TApplication::HelpContents()
{
    if (FHelpWindow)
        FHelpWindow->Contents();
    else
        ShowNoHelp();
}

void TApplication::HelpContext(int context)
{
    if (FHelpWindow)
        FHelpWindow->ShowContext(context);
    else
        ShowNoHelp();
}
