/*
 * Joins a text document and its view to the control's events, properties and resources. Keys,
 * mouse and drags enter through TMemoWidget, pass the program's handlers and then reach the view;
 * its edits come back through TMemoPrivate::Replace, which checks read-only and the size limit for
 * user changes. The document reports changes to Changed, and FlushChange tells accessibility tools
 * and OnChange when the outermost TChangeScope ends. While there is no window, TMemoLines works on
 * RetainedLines; SetupShow moves those lines into the document and DestroyWindow takes them back.
 */
#include "TMemo.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "memo/MemoAccessible.h"
#include "memo/MemoDocument.h"
#include "memo/MemoKeys.h"
#include "memo/MemoView.h"
#include "memo/TextStore.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
// The local files of a drag from outside, if it carries any.
std::vector<std::string> ExternalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    // An empty result sends the caller on to the view's own handling, which is where text dragged
    // from a memo belongs.
    if (!data || TMemoView::IsOwnFormat(data) || !data->hasUrls())
        return files;
    // Links that are not local files are skipped, so dragging just a web address counts as no
    // files.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(FromQString(url.toLocalFile()));
    return files;
}

// Keys that the control acts on itself, so that no shortcut of the window takes them first:
// typing, editing and moving without Ctrl or Alt. Shift+Del and Shift+Ins are the menu's.
bool OwnsKey(const QKeyEvent* event)
{
    // Other flags, such as the one for the keypad, must not change the answer.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (event->key())
    {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        return !shift;
    default:
        break;
    }
    // Any other key counts if it types a printable character: "a" (0x61) does, Escape (0x1B) does
    // not.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
}
} // namespace

// The widget behind the memo. It hands keys, the mouse and drags to its memo first and makes
// every change of the text through it.
class TMemoWidget : public TMemoView
{
    Q_OBJECT

public:

    // Set by TMemo's constructor and cleared by its destructor; the event methods test it because
    // events can arrive outside that time.
    TMemo* Memo = nullptr;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool ReplaceText(long start, long end, const std::string& bytes, bool typed) override;
    bool ReadOnlyText() const override;
    void PasteFrom(bool selection) override;
    void CaretMoved() override;

private:
    bool DeliverMouse(QMouseEvent* event);
    bool ExternalDrag(QDropEvent* event, TDragState state);

    // The first file of the drag over the widget. It is kept because a leave event carries no
    // data, yet the handler is told which object left.
    std::optional<TExternalDragDropObject> FDragged;
};

// State and operations shared by TMemo, its widget and TMemoLines. Document is a reference into
// the widget and must not be used once the widget is gone.
struct TMemoPrivate
{
    TMemoPrivate(TMemo* memo, TMemoWidget* widget)
        : Memo(memo), Document(widget->Document()), Edit(widget)
    {
    }

    // Text changes: the memo's OnChange fires once at the end of the input event or the
    // operation that made them.
    void Changed(const TMemoDocument::TChange& change)
    {
        // The view hears of the change at once, since its layout and positions still describe the
        // old text; the program is told later.
        Edit->TextChanged(change.Start, change.RemovedEnd, change.InsertedEnd, change.Line,
                              change.LastOldLine, change.LineDelta);
        // ReplaceSelection and ReplaceText read the new caret position from here.
        LastChange = change;
        // Outside a scope there is no end to report at, so a flush is queued for the event loop.
        // Dirty keeps further changes from queuing another.
        if (!Dirty && ChangeDepth == 0)
            QTimer::singleShot(0, Edit,
                               [edit = QPointer<TMemoWidget>(Edit)]
                               {
                                   if (edit && edit->Memo)
                                       edit->Memo->FMemo->FlushChange();
                               });
        Dirty = true;
    }
    // Reports in a fixed order: text changes to the tools, then the caret, then OnChange.
    void FlushChange()
    {
        for (const auto& change : ToolChanges)
            NotifyMemoTextChanged(Edit, change.Offset, change.Text, change.Inserted);
        // A change moves the caret too, and a tool that heard only of the text would keep
        // the old one.
        if (!ToolChanges.empty())
            CaretToTell = true;
        ToolChanges.clear();
        if (CaretToTell)
        {
            CaretToTell = false;
            NotifyMemoCursorMoved(Edit);
        }
        if (!Dirty)
            return;
        // Cleared before the handler runs, so that a change made inside OnChange is seen as new
        // and reported too.
        Dirty = false;
        // Raised at the flush, not at the change: SetChanged(false) inside a scope that changed
        // the text is undone when the scope ends, so it has to come afterwards.
        ChangedFlag = true;
        if (Memo->OnChange)
            Guarded([this] { Memo->OnChange(Memo); });
    }

    // Brackets an operation or an input event: changes inside report once, at its end.
    struct TChangeScope
    {
        explicit TChangeScope(TMemoPrivate& memo) : Memo(memo) { ++Memo.ChangeDepth; }
        ~TChangeScope()
        {
            // Scopes nest and the last one out reports. Ctrl+X opens one in ProcessKey, one in Cut
            // and one in Replace: the depth goes to 3, and OnChange fires when it is back at 0.
            // The handler runs in Guarded because an exception leaving a destructor ends the
            // program.
            if (--Memo.ChangeDepth == 0)
                Memo.FlushChange();
        }
        TMemoPrivate& Memo;
    };

    // Replaces characters start..end; false when the user may not change the text.
    bool Replace(long start, long end, const std::string& bytes, bool byUser, bool typed = false)
    {
        // Changes made by the program, with byUser false, go past both read-only and the limit.
        if (byUser && (ReadOnly || !Fits(start, end, bytes.size())))
            return false;
        TChangeScope scope(*this);
        // Read before the replacement, while the old text and its offset still exist. Replacing
        // "ab" at 3 by "xyz" queues the removal of "ab" at 3, then the insertion of "xyz" at 3.
        if (MemoToolsListen(Edit) && end > start)
            ToolChange(start, Document.Bytes(start, end), false);
        Document.Replace(start, end, bytes.data(), bytes.size(), typed);
        if (MemoToolsListen(Edit) && !bytes.empty())
            ToolChange(start, bytes, true);
        return true;
    }
    // Whether the text stays within the limit when inserted bytes replace start..end: past
    // it, the control's positions would overflow. A change that does not grow the text
    // always fits, so that a text already too long can still be cut down.
    bool Fits(long start, long end, size_t inserted) const
    {
        // Positions count characters and the limit counts bytes, hence ByteOf. With a limit of 100
        // and 98 bytes of text, replacing 1 byte by 3 gives 100 and fits; by 4 it gives 101 and
        // does not.
        const auto removed =
            static_cast<size_t>(Document.ByteOf(std::max(start, end)) - Document.ByteOf(start));
        return inserted <= removed ||
               Document.ByteLength() - removed + inserted <= TMemo::TextLimit();
    }
    void ToolChange(long start, const std::string& bytes, bool inserted)
    {
        const int offset = MemoUtf16Offset(Edit, start);
        // A negative offset means the tools have no position for this place, and the change is not
        // queued.
        if (offset >= 0)
            ToolChanges.push_back(
                {offset, QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())),
                 inserted});
    }
    // Replaces the selection and puts the cursor after the new text.
    bool ReplaceSelection(const std::string& bytes, bool byUser, bool typed = false)
    {
        const long start = Edit->SelectionStart();
        if (!Replace(start, Edit->SelectionEnd(), bytes, byUser, typed))
            return false;
        // Changed has stored the document's report by now; the end of the new text is taken from
        // it.
        const long end = LastChange.InsertedEnd;
        Edit->SetSelection(end, end);
        return true;
    }
    void PasteFrom(QClipboard::Mode mode)
    {
        if (ReadOnly)
            return;
        const std::optional<std::string> bytes =
            TMemoView::BytesOf(QApplication::clipboard()->mimeData(mode));
        if (!bytes)
            return;
        // Replace closes its own scope before ReplaceSelection sets the caret. This outer one
        // delays the report, so that OnChange finds the caret behind the pasted text.
        TChangeScope scope(*this);
        ReplaceSelection(*bytes, true);
    }

    void ApplyStyles();
    void ApplyScrollBars();
    // Insert mode belongs to the system, not to the memo, so it is read again before input and
    // when the focus arrives.
    void ApplyInsertMode() { Edit->SetOverwrite(!SystemInsertMode()); }
    void ProcessKey(TMessage& message);

    // Lines of the window: a final line end adds no empty line.
    int WindowLineCount() const
    {
        if (Document.Length() == 0)
            return 0;
        const int lines = Document.LineCount();
        // "a\nb" and "a\nb\n" both count 2: in the second the last document line starts at the
        // very end of the text and is left out.
        return Document.LineStart(lines - 1) == Document.Length() ? lines - 1 : lines;
    }
    std::string WindowLine(int index) const
    {
        return Document.Bytes(Document.LineStart(index), Document.LineEnd(index));
    }
    bool EndsWithLineEnd() const
    {
        const long length = Document.Length();
        if (length == 0)
            return false;
        const std::string last = Document.Bytes(length - 1, length);
        return last == "\n" || last == "\r";
    }

    TMemo* Memo;
    TMemoDocument& Document;
    TMemoWidget* Edit;
    // Tells Import, Export and QueryFormatTextLength whether to work in the CFText form.
    TMemoFormat Format = TMemoFormat::CFText;
    bool ChangedFlag = false;
    // The text has changed since OnChange was last told.
    bool Dirty = false;
    int ChangeDepth = 0;
    TMemoDocument::TChange LastChange;
    bool ReadOnly = false;
    bool WordWrap = true;
    TScrollStyle ScrollBars = TScrollStyle::Both;
    TBorderStyle BorderStyle = TBorderStyle::Single;
    bool WantTabs = false;
    // The caret moved during a change. Tools hear of it after the text, as its new position refers
    // to text they do not know yet.
    bool CaretToTell = false;
    // Open BeginUpdate calls; repainting is off while it is above 0.
    int UpdateCount = 0;
    // Holds the lines while there is no window; at other times the document is the one source.
    TStringList RetainedLines;
    std::unique_ptr<TStrings> Lines;
    // The key event being handled, and the character message it was first made into.
    QKeyEvent* CurrentEvent = nullptr;
    // Stays as first made while handlers get a copy, so that ProcessKey can see whether they
    // changed it.
    TMessage CurrentMessage;

    struct TToolChange
    {
        int Offset;
        QString Text;
        bool Inserted;
    };
    // Kept in the order of the changes, because an offset counts on the earlier ones having been
    // applied.
    std::vector<TToolChange> ToolChanges;
};

// The memo's lines, from its window or from the retained list.
class TMemoLines : public TStrings
{
public:
    explicit TMemoLines(TMemo* memo) : FMemo(memo) {}

    int Count() const override
    {
        if (!FMemo->HandleAllocated())
            return D().RetainedLines.Count();
        return D().WindowLineCount();
    }
    void Insert(int index, const std::string& text) override
    {
        if (!FMemo->HandleAllocated())
        {
            D().RetainedLines.Insert(index, text);
            return;
        }
        const int count = Count();
        // Index count is allowed and appends, so the check gets one more than the number of lines.
        if (index < 0 || index > count)
            CheckIndex(index, count + 1);
        TMemoPrivate& d = D();
        if (index < count)
        {
            const long at = d.Document.LineStart(index);
            d.Replace(at, at, text + '\n', false);
            return;
        }
        // At the end: the text gets a line of its own; an empty one needs a line end to be
        // seen, as a final line end adds no line.
        const long length = d.Document.Length();
        std::string line;
        // Adding "b" to "a" inserts "\nb", and to "a\n" just "b"; both end as "a\nb". Adding an
        // empty line to "a" inserts two line ends, and "a\n\n" counts 2 lines.
        if (length > 0 && !d.EndsWithLineEnd())
            line += '\n';
        line += text;
        if (text.empty())
            line += '\n';
        d.Replace(length, length, line, false);
    }
    void Delete(int index) override
    {
        if (!FMemo->HandleAllocated())
        {
            D().RetainedLines.Delete(index);
            return;
        }
        CheckIndex(index, Count());
        TMemoPrivate& d = D();
        if (index + 1 < Count())
            d.Replace(d.Document.LineStart(index), d.Document.LineStart(index + 1), "", false);
        else if (index == 0)
            d.Replace(0, d.Document.Length(), "", false);
        else
            d.Replace(d.Document.LineEnd(index - 1), d.Document.Length(), "", false);
    }
    void Clear() override
    {
        if (!FMemo->HandleAllocated())
        {
            D().RetainedLines.Clear();
            return;
        }
        TMemoPrivate& d = D();
        d.Replace(0, d.Document.Length(), "", false);
    }

protected:
    std::string Get(int index) const override
    {
        if (!FMemo->HandleAllocated())
            return D().RetainedLines.Strings(index);
        CheckIndex(index, Count());
        return D().WindowLine(index);
    }
    void Put(int index, const std::string& text) override
    {
        if (!FMemo->HandleAllocated())
        {
            D().RetainedLines.SetString(index, text);
            return;
        }
        CheckIndex(index, Count());
        TMemoPrivate& d = D();
        const long start = d.Document.LineStart(index);
        const long end = d.Document.LineEnd(index);
        // An emptied last line keeps its place with a line end.
        const bool keep = text.empty() && index + 1 == Count() && end == d.Document.Length();
        d.Replace(start, end, keep ? std::string("\n") : text, false);
    }
    void SetUpdateState(bool updating) override
    {
        if (!FMemo->HandleAllocated())
            return;
        if (updating)
            FMemo->BeginUpdate();
        else
            FMemo->EndUpdate();
    }

private:
    TMemoPrivate& D() const { return *FMemo->FMemo; }

    TMemo* FMemo;
};

// TMemoWidget

bool TMemoWidget::ReplaceText(long start, long end, const std::string& bytes, bool typed)
{
    if (!Memo)
        return false;
    TMemoPrivate& d = *Memo->FMemo;
    // The view's edits count as the user's, so read-only and the limit apply. On false nothing has
    // changed and the caret stays.
    if (!d.Replace(start, end, bytes, true, typed))
        return false;
    const long caret = d.LastChange.InsertedEnd;
    SetSelection(caret, caret);
    return true;
}

bool TMemoWidget::ReadOnlyText() const
{
    return !Memo || Memo->FMemo->ReadOnly;
}

void TMemoWidget::PasteFrom(bool selection)
{
    if (Memo)
        Memo->FMemo->PasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
}

void TMemoWidget::CaretMoved()
{
    if (!Memo || !MemoToolsListen(this))
        return;
    // Inside a change the caret is told of after the text.
    if (Memo->FMemo->ChangeDepth > 0)
        Memo->FMemo->CaretToTell = true;
    else
        NotifyMemoCursorMoved(this);
}

bool TMemoWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && Memo)
    {
        // Accepting this event makes Qt send the key on as a key press instead of looking for a
        // shortcut. The result is true either way, so the view's own choice of keys is not asked.
        if (OwnsKey(static_cast<QKeyEvent*>(event)))
            event->accept();
        return true;
    }
    return TMemoView::event(event);
}

void TMemoWidget::keyPressEvent(QKeyEvent* event)
{
    if (!Memo)
        return;
    TMemoPrivate& d = *Memo->FMemo;
    // A handler may open a dialog in which more keys arrive before this one is done, so the outer
    // key is saved here and put back at the end.
    QKeyEvent* outer = d.CurrentEvent;
    const TMessage outerMessage = d.CurrentMessage;
    d.CurrentEvent = event;
    d.CurrentMessage = CharMessageOf(event);
    TMessage message = d.CurrentMessage;
    // Unless something handles the message, the key stays ignored and Qt offers it to the parent
    // widget.
    event->ignore();
    const QPointer<TMemoWidget> alive(this);
    // The message comes back through WMChar to KeyMessage, which asks OnScan and then lets
    // ProcessKey edit.
    Guarded([&] { Memo->SendMsg(message); });
    // A handler must not destroy the control inside its own key event; if one did, touch
    // nothing more.
    if (!alive || !Memo)
        return;
    if (message.Handled)
        event->accept();
    d.CurrentEvent = outer;
    d.CurrentMessage = outerMessage;
}

void TMemoWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Releases take the same way as messages, but KeyMessage skips OnScan for them and ProcessKey
    // returns without editing.
    keyPressEvent(event);
}

void TMemoWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (!Memo)
        return;
    // Composed text does not pass through ProcessKey, so the scope and the insert mode are set up
    // here as well.
    TMemoPrivate::TChangeScope scope(*Memo->FMemo);
    Memo->FMemo->ApplyInsertMode();
    TMemoView::inputMethodEvent(event);
}

bool TMemoWidget::focusNextPrevChild(bool next)
{
    // Tab stays in the memo only when it wants tabs.
    if (Memo && !Memo->FMemo->WantTabs)
        return QWidget::focusNextPrevChild(next);
    // False tells Qt that the focus stays, and the Tab goes on to keyPressEvent like another key.
    return false;
}

void TMemoWidget::focusInEvent(QFocusEvent* event)
{
    // Another control may have switched the mode while this one was without the focus.
    if (Memo)
        Memo->FMemo->ApplyInsertMode();
    TMemoView::focusInEvent(event);
}

void TMemoWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The control's popup menu is the program's; the view has none of its own.
    event->ignore();
}

// Gives a mouse event to the control's handlers; the result says whether the view should act on it
// too.
bool TMemoWidget::DeliverMouse(QMouseEvent* event)
{
    if (!Memo)
        return true;
    // The viewport's events reach the widget directly, past the control's filter.
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    const int x = at.x();
    // Handlers count y from the bottom: in a memo 100 high, the top row is 99.
    const int y = Memo->GetHeight() - 1 - at.y();
    const TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    const TMouseButton button = ButtonFromQt(event->button());
    // Stays true if a handler fails before it answers, so the view still does its part.
    bool keep = true;
    Guarded(
        [&]
        {
            switch (event->type())
            {
            case QEvent::MouseButtonPress:
                keep = Memo->DeliverMouseDown(button, shift, x, y);
                break;
            case QEvent::MouseButtonRelease:
                keep = Memo->DeliverMouseUp(button, shift, x, y);
                break;
            case QEvent::MouseButtonDblClick:
                keep = Memo->DeliverMouseDblClick(button, shift, x, y);
                break;
            default:
                keep = Memo->DeliverMouseMove(shift, x, y);
                break;
            }
        });
    return keep;
}

void TMemoWidget::mousePressEvent(QMouseEvent* event)
{
    if (!DeliverMouse(event) || !Memo)
        return;
    TMemoPrivate::TChangeScope scope(*Memo->FMemo);
    TMemoView::mousePressEvent(event);
}

void TMemoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!Memo)
        return;
    {
        // The inner block ends the scope first: OnChange comes before the mouse-up handler.
        TMemoPrivate::TChangeScope scope(*Memo->FMemo);
        TMemoView::mouseReleaseEvent(event);
    }
    // After the view has placed the cursor, so that a handler reads the new position.
    DeliverMouse(event);
}

void TMemoWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!DeliverMouse(event) || !Memo)
        return;
    // A drag of the selection starts (and, into another widget, ends) in here.
    TMemoPrivate::TChangeScope scope(*Memo->FMemo);
    TMemoView::mouseMoveEvent(event);
}

void TMemoWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!DeliverMouse(event) || !Memo)
        return;
    TMemoView::mouseDoubleClickEvent(event);
}

// True when the drag carries files, which the program's handlers judge; false leaves it to the
// view.
bool TMemoWidget::ExternalDrag(QDropEvent* event, TDragState state)
{
    const std::vector<std::string> files = ExternalFiles(event->mimeData());
    if (files.empty())
        return false;
    FDragged.emplace(files.front());
    // Without an OnDragOver handler files are refused.
    bool accept = false;
    if (Memo && Memo->OnDragOver)
    {
        const QPoint at = viewport()->mapTo(this, event->position().toPoint());
        Guarded(
            [&] {
                Memo->OnDragOver(Memo, &*FDragged, at.x(), Memo->GetHeight() - 1 - at.y(), state,
                                 accept);
            });
    }
    if (accept)
    {
        // Offered as a copy, so that the source does not take the drop for a move and remove its
        // files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    else
        event->ignore();
    return true;
}

void TMemoWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!ExternalDrag(event, TDragState::DragEnter))
        TMemoView::dragEnterEvent(event);
}

void TMemoWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!ExternalDrag(event, TDragState::DragMove))
        TMemoView::dragMoveEvent(event);
}

void TMemoWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (FDragged)
    {
        // Leaving has no position and needs no answer: the handler gets 0, 0, and accept is not
        // read afterwards.
        bool accept = false;
        if (Memo && Memo->OnDragOver)
            Guarded([&] { Memo->OnDragOver(Memo, &*FDragged, 0, 0, TDragState::DragLeave, accept); });
        FDragged.reset();
        return;
    }
    TMemoView::dragLeaveEvent(event);
}

void TMemoWidget::dropEvent(QDropEvent* event)
{
    if (!Memo)
        return;
    const std::vector<std::string> files = ExternalFiles(event->mimeData());
    if (!files.empty())
    {
        // Built from the drop's own data, whatever the moves before it left in FDragged.
        FDragged.emplace(files.front());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (Memo->OnDragDrop)
        {
            const QPoint at = viewport()->mapTo(this, event->position().toPoint());
            Guarded([&]
                  { Memo->OnDragDrop(Memo, &*FDragged, at.x(), Memo->GetHeight() - 1 - at.y()); });
        }
        FDragged.reset();
        return;
    }
    // Moving text within the memo takes out one piece and puts in another; the scope makes that
    // one report.
    TMemoPrivate::TChangeScope scope(*Memo->FMemo);
    TMemoView::dropEvent(event);
}

// A change of the application's palette reaches only widgets without a palette of their
// own, and a memo has one. One watcher tells every memo, so that system colours resolve
// anew.
class TPaletteWatcher : public QObject
{
public:
    static void Add(TMemo* memo)
    {
        // Made for the first memo and owned by the application object.
        static TPaletteWatcher* watcher = [] {
            auto* created = new TPaletteWatcher();
            created->setParent(qApp);
            qApp->installEventFilter(created);
            return created;
        }();
        watcher->FMemos.push_back(memo);
        Instance = watcher;
    }
    static void Remove(TMemo* memo)
    {
        // Instance turns null when the application takes the watcher with it, so a memo destroyed
        // later finds nothing to leave.
        if (Instance)
            std::erase(Instance->FMemos, memo);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on qApp sees other objects' events too, hence the test. The loop runs over a
        // copy, because ApplyColors could lead to memos being added or removed.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            for (TMemo* memo : std::vector<TMemo*>(FMemos))
                memo->ApplyColors();
        // The change is watched, not consumed; it goes on to the other receivers.
        return false;
    }

private:
    static inline QPointer<TPaletteWatcher> Instance;
    std::vector<TMemo*> FMemos;
};

// TMemoPrivate

void TMemoPrivate::ApplyStyles()
{
    // The control's own colours, system colours resolved now; the selection follows the
    // desktop's.
    const QPalette palette = QApplication::palette(Edit);
    Edit->SetColors(ToQColor(Memo->GetPenColor()), ToQColor(Memo->GetColor()),
                    palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight));
}

void TMemoPrivate::ApplyScrollBars()
{
    const bool horizontal =
        ScrollBars == TScrollStyle::Horizontal || ScrollBars == TScrollStyle::Both;
    const bool vertical = ScrollBars == TScrollStyle::Vertical || ScrollBars == TScrollStyle::Both;
    Edit->SetScrollBarsAllowed(horizontal, vertical);
}

void TMemoPrivate::ProcessKey(TMessage& message)
{
    // The view acts on the key event when the record is still the one made from it, and on
    // a key event made from the record when a handler has rewritten it.
    QKeyEvent* original = CurrentEvent;
    // Without a current event the message was sent from code and counts as rewritten.
    const bool rewritten = !original || message.Param1 != CurrentMessage.Param1 ||
                           message.Param2 != CurrentMessage.Param2;
    QKeyEvent made = KeyEventOf(message);
    QKeyEvent* event = rewritten ? &made : original;
    // Editing happens on the press; acting on the release too would do it twice.
    if (event->type() == QEvent::KeyRelease)
        return;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    TChangeScope scope(*this);
    bool handled = false;
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier)
    {
        // Switches the mode for the whole system; other memos pick it up at their next input or
        // focus.
        SetSystemInsertMode(!SystemInsertMode());
        ApplyInsertMode();
        handled = true;
    }
    else if (modifiers == Qt::ControlModifier &&
             (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V))
    {
        // Uses the methods the program calls too. The key counts as handled even if they did
        // nothing, as Cut does without a selection.
        if (key == Qt::Key_X)
            Memo->Cut();
        else if (key == Qt::Key_C)
            Memo->Copy();
        else
            Memo->Paste();
        handled = true;
    }
    else if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !WantTabs)
    {
        // Only a record sent from code gets here; a real Tab has moved the focus.
    }
    else
    {
        ApplyInsertMode();
        handled = Edit->ProcessKey(key, modifiers, event->text());
    }
    // Sets the flag but does not clear it, so a handler's earlier answer stands.
    if (handled)
        message.Handled = true;
}

// TMemo

TMemo::TMemo(TComponent* AOwner) : TControl(AOwner, new TMemoWidget())
{
    auto* widget = static_cast<TMemoWidget*>(Widget());
    // The setters and callbacks below reach into FMemo, so it has to exist first.
    FMemo = std::make_unique<TMemoPrivate>(this, widget);
    FMemo->Lines = std::make_unique<TMemoLines>(this);
    // From here on a change of the document reaches Changed, whichever method made it.
    FMemo->Document.OnChanged = [this](const TMemoDocument::TChange& change)
    { FMemo->Changed(change); };
    widget->Memo = this;
    InstallMemoAccessibility();
    TPaletteWatcher::Add(this);
    // Connects the messages sent by keyPressEvent to KeyMessage.
    MessageHandler(WM_CHAR, &TMemo::WMChar);
    SetTabStop(true);
    SetColor(clEntryField);
    SetBorderStyle(TBorderStyle::Single);
    FMemo->ApplyScrollBars();
    FMemo->ApplyStyles();
}

TMemo::~TMemo()
{
    // The window goes with the memo: a copy of its lines would be thrown away at once.
    TPaletteWatcher::Remove(this);
    // FMemo is destroyed with this class's members, before the base part. Cutting both links keeps
    // late events and changes of the widget from reaching it.
    FMemo->Document.OnChanged = nullptr;
    FMemo->Edit->Memo = nullptr;
}

const TClassInfo& TMemo::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TMemo>("TMemo", &TControl::ClassInfo())
            .CustomProperty(
                "Lines",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    TStrings* lines = static_cast<TMemo*>(c)->GetLines();
                    // The resource holds either a list with one entry per line or a single text,
                    // which goes to SetText whole.
                    if (v.Kind == TResourceValue::TKind::List)
                    {
                        lines->BeginUpdate();
                        lines->Clear();
                        for (const std::string& line : v.List)
                            lines->Add(line);
                        lines->EndUpdate();
                    }
                    else
                        lines->SetText(v.Text);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const TStrings* lines = static_cast<TMemo*>(c)->GetLines();
                    // A memo without lines stores no value.
                    if (lines->Count() == 0)
                        return std::nullopt;
                    std::vector<std::string> list;
                    for (int i = 0; i < lines->Count(); ++i)
                        list.push_back(lines->Strings(i));
                    return TResourceValue::OfList(std::move(list));
                })
            .Property("WordWrap", &TMemo::GetWordWrap, &TMemo::SetWordWrap)
            .EnumProperty("ScrollBars", &TMemo::GetScrollBars, &TMemo::SetScrollBars,
                          {{"ssNone", TScrollStyle::None},
                           {"ssHorizontal", TScrollStyle::Horizontal},
                           {"ssVertical", TScrollStyle::Vertical},
                           {"ssBoth", TScrollStyle::Both}})
            .EnumProperty("BorderStyle", &TMemo::GetBorderStyle, &TMemo::SetBorderStyle,
                          {{"bsNone", TBorderStyle::None}, {"bsSingle", TBorderStyle::Single}})
            .Property("ReadOnly", &TMemo::GetReadOnly, &TMemo::SetReadOnly)
            .Property("WantTabs", &TMemo::GetWantTabs, &TMemo::SetWantTabs)
            .Event("OnChange", &TMemo::OnChange)
            .Event("OnScan", &TMemo::OnScan)
            .Event("OnDragOver", &TMemo::OnDragOver)
            .Event("OnDragDrop", &TMemo::OnDragDrop);
    return info;
}

TStrings* TMemo::GetLines() const
{
    return FMemo->Lines.get();
}

void TMemo::SetLines(const TStrings* value)
{
    // Null is ignored, and so are the memo's own lines, which would otherwise be source and target
    // at once.
    if (value && value != FMemo->Lines.get())
        FMemo->Lines->Assign(*value);
}

TStringList& TMemo::RetainedLines()
{
    return FMemo->RetainedLines;
}

bool TMemo::GetWordWrap() const
{
    return FMemo->WordWrap;
}

void TMemo::SetWordWrap(bool value)
{
    FMemo->WordWrap = value;
    FMemo->Edit->SetWordWrap(value);
}

TScrollStyle TMemo::GetScrollBars() const
{
    return FMemo->ScrollBars;
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    FMemo->ScrollBars = value;
    FMemo->ApplyScrollBars();
}

TBorderStyle TMemo::GetBorderStyle() const
{
    return FMemo->BorderStyle;
}

void TMemo::SetBorderStyle(TBorderStyle value)
{
    // Anything other than None is kept as Single.
    FMemo->BorderStyle = value == TBorderStyle::None ? TBorderStyle::None : TBorderStyle::Single;
    FMemo->Edit->setFrameStyle(value == TBorderStyle::None ? QFrame::NoFrame
                                                           : QFrame::StyledPanel | QFrame::Sunken);
}

bool TMemo::GetReadOnly() const
{
    return FMemo->ReadOnly;
}

void TMemo::SetReadOnly(bool value)
{
    // Stops typing, pasting, Insert, ReplaceAll and Undo. Changes through the lines and Import do
    // not ask for it, so the program can still fill the memo.
    FMemo->ReadOnly = value;
}

bool TMemo::GetWantTabs() const
{
    return FMemo->WantTabs;
}

void TMemo::SetWantTabs(bool value)
{
    FMemo->WantTabs = value;
}

void TMemo::BeginUpdate()
{
    // Calls may nest; the first turns repainting off and the matching last one turns it on.
    if (FMemo->UpdateCount++ == 0)
        FMemo->Edit->setUpdatesEnabled(false);
}

void TMemo::EndUpdate()
{
    // An unmatched call is ignored. One can come from the lines, whose BeginUpdate is not passed
    // on while there is no window.
    if (FMemo->UpdateCount == 0)
        return;
    if (--FMemo->UpdateCount == 0)
        FMemo->Edit->setUpdatesEnabled(true);
}

TMemoFormat TMemo::GetFormat() const
{
    return FMemo->Format;
}

void TMemo::SetFormat(TMemoFormat format)
{
    FMemo->Format = format;
}

void TMemo::ReserveText(size_t bytes)
{
    FMemo->Document.Reserve(bytes);
}

void TMemo::AdoptText(TByteBlock block)
{
    FMemo->Document.Adopt(std::move(block));
}

TMemoText::TMemoText() = default;
TMemoText::~TMemoText() = default;
TMemoText::TMemoText(TMemoText&&) noexcept = default;
TMemoText& TMemoText::operator=(TMemoText&&) noexcept = default;

TMemoText TMemo::ReleaseText()
{
    TMemoPrivate& d = *FMemo;
    TMemoPrivate::TChangeScope scope(d);
    TMemoText text;
    text.FStore = d.Document.ReleaseStore();
    // The old caret and selection pointed into the text just given away.
    d.Edit->SetSelection(0, 0, false);
    return text;
}

void TMemo::TakeText(TMemoText text)
{
    TMemoPrivate& d = *FMemo;
    TMemoPrivate::TChangeScope scope(d);
    d.Document.TakeStore(std::move(text.FStore));
    // The undo steps describe the text that was replaced and would not fit the new one.
    d.Document.ResetUndo();
    // The caret at the start, as after an import; nothing is laid out for it here.
    d.Edit->SetSelection(0, 0, false);
}

size_t TMemo::Import(const char* bytes, size_t size, int& insertionPoint)
{
    if (size == 0)
        return 0;
    TMemoPrivate& d = *FMemo;
    TMemoPrivate::TChangeScope scope(d);
    // In a text of 10 characters, -5 becomes 0 and 50 becomes 10.
    long position = std::clamp(static_cast<long>(insertionPoint), 0L, d.Document.Length());
    d.Document.Import(position, bytes, size, d.Format == TMemoFormat::CFText);
    // The caller gets the advanced position back and can pass it in again to go on with the next
    // block.
    insertionPoint = static_cast<int>(position);
    return size;
}

size_t TMemo::Export(int& insertionPoint, char* buffer, size_t count)
{
    TMemoPrivate& d = *FMemo;
    // At the end of the text the result is 0, which ends a caller's loop.
    if (count == 0 || insertionPoint >= d.Document.Length())
        return 0;
    // The buffer is counted in bytes but the insertion point in characters: a two-byte character
    // moves it by 1.
    const auto [bytes, characters] =
        d.Document.Export(std::max(0, insertionPoint), buffer, count,
                          d.Format == TMemoFormat::CFText);
    insertionPoint += static_cast<int>(characters);
    return bytes;
}

size_t TMemo::QueryFormatTextLength(int start, int count) const
{
    TMemoPrivate& d = *FMemo;
    const long length = d.Document.Length();
    const long from = std::clamp(static_cast<long>(start), 0L, length);
    // In a text of 10, start 8 and count 5 end at 10; a negative count gives an empty range.
    const long to = std::clamp(static_cast<long>(start) + count, from, length);
    return d.Document.ExportLength(from, to, d.Format == TMemoFormat::CFText);
}

int TMemo::QueryTextLength() const
{
    return static_cast<int>(FMemo->Document.Length());
}

int TMemo::QuerySel(int which) const
{
    const TMemoView& view = *FMemo->Edit;
    // Minimum and maximum are in text order, anchor and cursor as the selection was made:
    // selecting backwards from 8 to 3 gives 3, 8, 8 and 3.
    switch (which)
    {
    case MLFQS_MINSEL:
        return static_cast<int>(view.SelectionStart());
    case MLFQS_MAXSEL:
        return static_cast<int>(view.SelectionEnd());
    case MLFQS_ANCHORSEL:
        return static_cast<int>(view.Anchor());
    case MLFQS_CURSORSEL:
        return static_cast<int>(view.Caret());
    default:
        return 0;
    }
}

void TMemo::SetSel(int anchor, int cursor)
{
    FMemo->Edit->SetSelection(anchor, cursor);
}

void TMemo::SelectAll()
{
    FMemo->Edit->SetSelection(0, FMemo->Document.Length());
}

int TMemo::LineFromChar(int position) const
{
    const long length = FMemo->Document.Length();
    // Counts lines as displayed, so a wrapped line is more than one and the number can differ from
    // the index in GetLines.
    return static_cast<int>(FMemo->Edit->DisplayLineOf(std::clamp(static_cast<long>(position), 0L, length)));
}

int TMemo::CharFromLine(int line) const
{
    if (line < 0)
        return 0;
    return static_cast<int>(FMemo->Edit->PositionOfDisplayLine(line));
}

bool TMemo::Search(const std::string& text, bool caseSensitive, TSearchStart start)
{
    if (text.empty())
        return false;
    TMemoPrivate& d = *FMemo;
    const long from = start == TSearchStart::Top ? 0 : d.Edit->Caret();
    const auto found = d.Document.Find(from, text, caseSensitive);
    if (!found)
        return false;
    // The cursor goes to the end of the match: "ab" found at 4 selects 4 to 6, and the next search
    // from the cursor starts at 6. Without a match the selection stays as it was.
    d.Edit->SetSelection(found->first, found->second);
    return true;
}

bool TMemo::Insert(const std::string& text)
{
    TMemoPrivate& d = *FMemo;
    if (d.ReadOnly)
        return false;
    // Open until the caret is set, for the same reason as in PasteFrom.
    TMemoPrivate::TChangeScope scope(d);
    return d.ReplaceSelection(text, true);
}

int TMemo::ReplaceAll(const std::string& text, bool caseSensitive, TSearchStart start,
                      const std::string& replacement)
{
    TMemoPrivate& d = *FMemo;
    if (text.empty() || d.ReadOnly)
        return 0;
    TMemoPrivate::TChangeScope scope(d);
    const long from = start == TSearchStart::Top ? 0 : d.Edit->Caret();
    // This does not go through Replace and its Fits test, so the limit is handed to the document.
    const auto [count, end] =
        d.Document.ReplaceAll(from, text, caseSensitive, replacement, TextLimit());
    if (count > 0)
        d.Edit->SetSelection(end, end);
    return static_cast<int>(count);
}

bool TMemo::Undo()
{
    TMemoPrivate& d = *FMemo;
    if (d.ReadOnly || !d.Document.CanUndo())
        return false;
    TMemoPrivate::TChangeScope scope(d);
    // Gives the caret position that belongs to the undone step, or nothing if none was undone.
    const std::optional<long> caret = d.Document.Undo();
    if (!caret)
        return false;
    d.Edit->SetSelection(*caret, *caret);
    return true;
}

void TMemo::ResetUndo()
{
    FMemo->Document.ResetUndo();
}

bool TMemo::QueryChanged() const
{
    return FMemo->ChangedFlag;
}

void TMemo::SetChanged(bool value)
{
    FMemo->ChangedFlag = value;
}

void TMemo::Cut()
{
    TMemoPrivate& d = *FMemo;
    // With nothing selected, the clipboard keeps what it has.
    if (d.ReadOnly || d.Edit->SelectionEnd() <= d.Edit->SelectionStart())
        return;
    // Copy reads the selection, so it has to come before the removal.
    Copy();
    TMemoPrivate::TChangeScope scope(d);
    d.ReplaceSelection(std::string(), true);
}

void TMemo::Copy()
{
    const std::string bytes = FMemo->Edit->SelectedBytes();
    if (bytes.empty())
        return;
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(TMemoView::MimeOf(bytes));
}

void TMemo::Paste()
{
    FMemo->PasteFrom(QClipboard::Clipboard);
}

int TMemo::FontHeight() const
{
    return FMemo->Edit->LineHeight();
}

void TMemo::SetupShow()
{
    TControl::SetupShow();
    TStringList& retained = FMemo->RetainedLines;
    // With no retained lines the document is left alone, so text imported or taken over before
    // showing is not wiped.
    if (retained.Count() == 0)
        return;
    std::string text;
    for (int i = 0; i < retained.Count(); ++i)
    {
        // Line ends go between the lines, not after the last: "a" and "b" become "a\nb".
        if (i > 0)
            text += '\n';
        text += retained.Strings(i);
    }
    // An empty last line would be lost: "a" and "" give "a\n", which counts 1 line, so one more
    // line end makes it 2.
    if (retained.Strings(retained.Count() - 1).empty())
        text += '\n';
    // Made as the program's change, so a read-only memo is filled too.
    FMemo->Replace(0, FMemo->Document.Length(), text, false);
    // The document holds the lines from now on; lines left here would replace edited text at the
    // next SetupShow.
    retained.Clear();
}

void TMemo::DestroyWindow()
{
    if (HandleAllocated())
    {
        TStringList& retained = FMemo->RetainedLines;
        // The lines are copied before the base class takes the window away, because TMemoLines
        // reads this list from then on.
        retained.Clear();
        const int count = FMemo->WindowLineCount();
        for (int i = 0; i < count; ++i)
            retained.Add(FMemo->WindowLine(i));
    }
    TControl::DestroyWindow();
}

void TMemo::KeyMessage(TMessage& Msg)
{
    if (!(Msg.Param1Lo() & KC_KEYUP) && OnScan)
    {
        TKeyCode code = KeyCodeOf(Msg);
        // The handler gets the code by reference and swallows the key by setting it to 0.
        OnScan(this, code);
        if (code == 0)
            Msg.Handled = true;
    }
    if (!Msg.Handled)
        FMemo->ProcessKey(Msg);
}

void TMemo::WMChar(TMessage& message)
{
    KeyMessage(message);
}

void TMemo::ApplyColors()
{
    TControl::ApplyColors();
    // The view keeps colours of its own, so they are set again after the base class has done its
    // part; the palette watcher comes this way too.
    FMemo->ApplyStyles();
}

#include "TMemo.moc"
