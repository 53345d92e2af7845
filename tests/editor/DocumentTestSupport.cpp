/*
 * Answers modal windows from timers. Each answering function starts a repeating QTimer and returns
 * at once. The test then makes the call that opens the dialog, and the timer fires inside that
 * dialog's own event loop, where it reads the window and sends keys or clicks. The answer must
 * therefore be armed before the call that blocks. Designed forms and message boxes share
 * WhenFormShows, while the file dialog and the exception box are Qt widgets and have pollers of
 * their own. What a poller must remember between ticks lives on the heap, because the function
 * that armed it has returned by then.
 */
#include "DocumentTestSupport.h"

#include "KIPMessageForm.h"
#include "MainFormUnit.h"
#include "TApplication.h"
#include "TButton.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

void ReactivateMainWindow()
{
    if (!MainForm)
        return;
    MainForm->Activate();
    ProcessPendingEvents();
}

void ReadyForFork()
{
    // Without a timeout this blocks until the pool's threads have ended, so the fork copies a pool
    // that holds none.
    QThreadPool::globalInstance()->waitForDone();
}

void AnswerFileDialog(const std::string& name, TFileDialogSeen* seen)
{
    auto* poll = new QTimer(qApp);
    auto polls = std::make_shared<int>(0);
    auto typed = std::make_shared<bool>(false);
    // Polls in a row that found the typed name still in the field.
    auto steady = std::make_shared<int>(0);
    // The dialog this answer is for: the first one seen; no later one is touched.
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    // A QPointer turns null when its dialog is destroyed, so this flag tells "not seen yet" from
    // "seen and gone".
    auto found = std::make_shared<bool>(false);
    const QString typedName = QString::fromStdString(name);
    QObject::connect(
        poll, &QTimer::timeout, qApp,
        [poll, polls, typed, steady, answered, found, typedName, seen]
        {
            if (!*found)
            {
                *answered = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                *found = !answered->isNull();
            }
            QFileDialog* dialog = answered->data();
            // 2000 polls of 5 ms are about ten seconds, counted from arming and not from the
            // dialog's appearance. Rejecting the dialog lets the blocked call return, so the test
            // fails instead of hanging.
            if (++*polls > 2000)
            {
                ADD_FAILURE() << "the file dialog was not answered";
                if (dialog)
                    dialog->reject();
                poll->deleteLater();
                return;
            }
            // Once the dialog has closed the answer is complete. Until then the timer keeps
            // running, so a Return that did not close the dialog is sent again.
            if (*found && (!dialog || !dialog->isVisible()))
            {
                poll->deleteLater();
                return;
            }
            if (!dialog)
                return;
            // These are the object names inside Qt's own file dialog. As long as they are not
            // found, nothing is typed and the poll limit decides.
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            if (!edit || !buttons)
                return;
            // Read before anything is typed, so ProposedName is the dialog's own proposal.
            if (seen && !seen->Shown)
            {
                seen->Shown = true;
                seen->Title = dialog->windowTitle().toStdString();
                seen->ProposedName = edit->text().toStdString();
            }
            if (!*typed)
            {
                // Ready once it has read its directory (or has shown an empty one a while).
                auto* model = dialog->findChild<QFileSystemModel*>();
                // A directory without rows is accepted from poll 100 on, about half a second after
                // arming.
                if (!model ||
                    (model->rowCount(model->index(dialog->directory().absolutePath())) == 0 &&
                     *polls < 100))
                    return;
                // Activation may take effect only after later events, so typing waits for another
                // tick.
                if (!dialog->isActiveWindow())
                {
                    dialog->activateWindow();
                    return;
                }
                if (seen)
                {
                    seen->Directory = dialog->directory().absolutePath().toStdString();
                    seen->Filter = dialog->selectedNameFilter().toStdString();
                }
                edit->setFocus(Qt::OtherFocusReason);
                if (typedName.isEmpty())
                {
                    QTest::keyClick(dialog, Qt::Key_Escape);
                    *typed = true;
                    return;
                }
                edit->clear();
                QTest::keyClicks(edit, typedName);
                *typed = true;
                return;
            }
            // The completion list the field opens is put away first.
            if (QWidget* popup = QApplication::activePopupWidget())
            {
                QTest::keyClick(popup, Qt::Key_Escape);
                return;
            }
            // The dialog puts the file it proposed back into the field once its directory
            // has been read; a user would type the name again.
            if (edit->text() != typedName)
            {
                *steady = 0;
                edit->setFocus(Qt::OtherFocusReason);
                edit->clear();
                QTest::keyClicks(edit, typedName);
                return;
            }
            // The name must stand for three polls in a row before Return is pressed. Finding any
            // other text sets the count back to zero.
            if (++*steady < 3)
                return;
            // An open dialog has only the Open button and a save dialog only Save; button() gives
            // null for the one that is absent.
            QPushButton* accept = buttons->button(QDialogButtonBox::Open)
                                      ? buttons->button(QDialogButtonBox::Open)
                                      : buttons->button(QDialogButtonBox::Save);
            if (accept && accept->isEnabled())
                QTest::keyClick(edit, Qt::Key_Return);
        });
    poll->start(5);
}

void WhenFormShows(const std::string& formName, std::function<void(TForm* form)> action)
{
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, clock, formName, action = std::move(action)]
                     {
                         TForm* form = ActiveModalForm();
                         // A message box is recognised by its type, any other form by its name. A
                         // form that does not match is left alone while the clock runs.
                         const bool matches =
                             form && (formName == "MessageForm"
                                          ? dynamic_cast<TMessageForm*>(form) != nullptr
                                          : form->GetName() == formName);
                         if (!matches && clock->elapsed() < 10000)
                             return;
                         // Stopped before action runs, because action may enter another event loop
                         // in which this timer would tick again with its clock deleted. The timer
                         // itself goes through deleteLater since its own signal is still being
                         // handled.
                         poll->stop();
                         poll->deleteLater();
                         delete clock;
                         if (matches)
                         {
                             action(form);
                             return;
                         }
                         ADD_FAILURE() << formName << " did not come up";
                         // Closing whatever is modal lets the blocked call return after the
                         // failure is recorded.
                         if (QWidget* modal = QApplication::activeModalWidget())
                             modal->close();
                     });
    poll->start(2);
}

void AnswerMessageBox(TMessageBoxSeen& seen, bool ok)
{
    WhenFormShows("MessageForm",
                  [&seen, ok](TForm* form)
                  {
                      // The cast holds because WhenFormShows has already checked the type for
                      // "MessageForm".
                      auto* box = static_cast<TMessageForm*>(form);
                      seen.Shown = true;
                      seen.Caption = box->GetCaption();
                      seen.Text = box->MessageText ? box->MessageText : "";
                      seen.IconKind = box->IconKind;
                      // A box without a Cancel button is answered with OK even when ok is false.
                      if (ok || !box->CancelButton)
                          box->OKButton->Click();
                      else
                          box->CancelButton->Click();
                  });
}

void PressButtonWhenShown(const std::string& formName, const std::string& buttonName)
{
    WhenFormShows(formName,
                  [buttonName](TForm* form)
                  {
                      if (buttonName.empty())
                      {
                          form->Close();
                          return;
                      }
                      auto* button = dynamic_cast<TButton*>(form->FindComponent(buttonName));
                      if (!button)
                      {
                          // The form is closed here too, or its modal loop would keep the test
                          // waiting.
                          ADD_FAILURE() << form->GetName() << " has no button " << buttonName;
                          form->Close();
                          return;
                      }
                      button->Click();
                  });
}

void AnswerExceptionBox(bool& shown, std::string& text)
{
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, tries, &shown, &text]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         const bool up = box && box->objectName() == "qeExceptionBox";
                         // Tries are counted only while the box is not up; 5000 ticks of 2 ms make
                         // the ten seconds.
                         if (!up && ++*tries < 5000)
                             return;
                         poll->stop();
                         poll->deleteLater();
                         if (!up)
                         {
                             ADD_FAILURE() << "the application reported no error";
                             return;
                         }
                         shown = true;
                         text = box->text().toStdString();
                         box->accept();
                     });
    poll->start(2);
}
