/*
 * Shows an HTML help file in a text browser of its own and finds the panels by anchor name. Open
 * reads the whole file before it builds a window, so a file that cannot be read never leaves a
 * half-made one. Contents and ShowContext both go through Present, which ties the window to the
 * modal dialog of the moment and brings it to the front, and then they move the view.
 */
#include "THelpWindow.h"

#include "QtBridge.h"
#include "TApplication.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QWindow>

namespace
{
bool ReadFile(const std::string& file, QByteArray& bytes)
{
    const QString name = ToQString(file);
    if (!QFileInfo(name).isFile())
        return false;
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    bytes = in.readAll();
    // A read that breaks off still returns the bytes it got, so the error state decides, not the
    // size; an empty file counts as read.
    return in.error() == QFileDevice::NoError;
}

// The toolkit drops anchors without text (<a name="6"></a>), so each gets an invisible
// character to hold its name.
QString KeepEmptyAnchors(const QString& html)
{
    // Group 1 keeps the attributes with their leading space: <a name="6"> </a> becomes <a
    // name="6">&#8203;</a>. An anchor with text between its tags does not match and stays as it
    // is.
    static const QRegularExpression empty(
        QStringLiteral(R"(<a(\s[^>]*\b(?:name|id)\s*=[^>]*)>\s*</a\s*>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = html;
    result.replace(empty, QStringLiteral("<a\\1>&#8203;</a>"));
    return result;
}
} // namespace

THelpWindow::THelpWindow(const std::string& file, const std::string& html)
    : FBrowser(std::make_unique<QTextBrowser>())
{
    FBrowser->setObjectName(QStringLiteral("qeHelpWindow"));
    // An open help window must not keep the program running once its other windows are closed.
    FBrowser->setAttribute(Qt::WA_QuitOnClose, false);
    FBrowser->setOpenExternalLinks(true);
    const QFileInfo info(ToQString(file));
    // Pictures and other pages next to the file are found by relative names.
    FBrowser->setSearchPaths({info.absolutePath()});
    FBrowser->document()->setBaseUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    FBrowser->setHtml(KeepEmptyAnchors(ToQString(html)));
    FBrowser->resize(560, 480);
}

THelpWindow::~THelpWindow() = default;

bool THelpWindow::CanRead(const std::string& file)
{
    QByteArray bytes;
    return ReadFile(file, bytes);
}

THelpWindow* THelpWindow::Open(const std::string& file)
{
    QByteArray bytes;
    if (!ReadFile(file, bytes))
        return nullptr;
    return new THelpWindow(file, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void THelpWindow::Present()
{
    QTextBrowser* browser = FBrowser.get();
    browser->setWindowTitle(Application ? ToQString(Application->GetHelpTitle()) : QString());
    // Help asked for from a modal dialog must take input while the dialog runs: a window
    // that belongs to the modal one is not blocked by it.
    browser->winId();
    // The handle is null until winId() above has forced the native window into being.
    QWindow* window = browser->windowHandle();
    QWidget* modal = QApplication::activeModalWidget();
    QWindow* owner = modal && modal != browser ? modal->windowHandle() : nullptr;
    // Without a modal dialog the owner is null, which also drops the tie to an earlier dialog.
    if (window && window->transientParent() != owner)
    {
        // The owner changes while the window is hidden; show() below brings it back under the new
        // one.
        const bool wasVisible = browser->isVisible();
        if (wasVisible)
            browser->hide();
        window->setTransientParent(owner);
    }
    browser->show();
    browser->raise();
    browser->activateWindow();
}

void THelpWindow::Contents()
{
    Present();
    FBrowser->verticalScrollBar()->setValue(0);
    FBrowser->moveCursor(QTextCursor::Start);
}

bool THelpWindow::HasContext(int context) const
{
    // Names are compared as decimal text: context 6 finds "6" but not "06".
    const QString name = QString::number(context);
    for (QTextBlock block = FBrowser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}

void THelpWindow::ShowContext(int context)
{
    // Scrolling to an unknown anchor would leave the view wherever it stood, so the panel is
    // looked up first.
    if (!HasContext(context))
    {
        Contents();
        return;
    }
    Present();
    FBrowser->scrollToAnchor(QString::number(context));
}
