/*
 * Implements a plain-text memo control on a Scintilla widget. Callers count positions in
 * characters while the widget counts bytes, so the public methods convert between the two through
 * the private state object, which also holds the options and sends the widget its messages. Qt
 * events enter through the widget class, go to the memo's handlers, and come back to the widget's
 * base class if no handler took them. Text changes are noted before they happen and reported once,
 * when the outermost change scope closes. Without a window, the line list works on a retained copy
 * instead.
 */
#include "TMemo.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TMemoAccessible.h"
#include "TMemoText.h"
#include "memo/MemoKeys.h"

#include <Qsci/qsciscintillabase.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
using S = QsciScintillaBase;

// Our own clipboard and drag format: the bytes exactly, NULs and all.
const QString MemoMimeType = QStringLiteral("application/x-qe-text");

// Above this size the text is not wrapped in full before a display-line query; the widget
// wraps it in the background instead, and display lines below the wrapped part are counted
// as they stand.
constexpr long FullWrapLimit = 1 << 20;

// Event handlers run through here, under the application's SafeCall if there is an application.
// Callers capture locals by reference, so the handler has to run before this returns.
void Guard(const std::function<void()>& handler)
{
    if (Application)
        Application->SafeCall(handler);
    else
        handler();
}

// The local files of a drag from outside, if it carries any.
std::vector<std::string> ExternalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    // A drag that carries the memo's own format counts as text even if it has addresses too.
    // Addresses that are not local files are passed over, so a drag with nothing else yields an
    // empty list and is handled as text.
    if (!data || data->hasFormat(MemoMimeType) || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(FromQString(url.toLocalFile()));
    return files;
}

bool HasHighBytes(const char* text, long length)
{
    // Tests eight bytes at a time for a set top bit, then the remaining 0 to 7 singly: 19 bytes
    // take two words and three single bytes. The copy into word is there because text need not be
    // aligned.
    long i = 0;
    for (; i + 8 <= length; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (word & 0x8080808080808080ull)
            return true;
    }
    for (; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return true;
    return false;
}

// The character at s (of the given byte length), case-folded; an invalid byte becomes a
// value beyond Unicode that matches only the same byte.
char32_t FoldedCharacter(const unsigned char* s, size_t bytes)
{
    char32_t c = 0;
    switch (bytes)
    {
    case 1:
        // The byte 0xE9 on its own becomes 0x1100E9, while the character U+00E9 folds to 0xE9, so
        // the two do not match.
        if (s[0] >= 0x80)
            return 0x110000 + s[0];
        return s[0] >= 'A' && s[0] <= 'Z' ? s[0] + ('a' - 'A') : s[0];
    case 2:
        // The bytes C3 89 give 3 << 6 | 9 = 0xC9, which folds to 0xE9, as do C3 A9. The length is
        // not checked against the bytes here, so it has to come from CharacterBytes.
        c = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
        break;
    case 3:
        c = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
        break;
    default:
        c = ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) |
            (s[3] & 0x3Fu);
        break;
    }
    return QChar::toCaseFolded(c);
}

// The first place in the n bytes at text where needle stands, letters compared without
// case, as byte offsets of its start and end.
std::optional<std::pair<size_t, size_t>> FindFolded(const unsigned char* text, size_t n,
                                                    const std::string& needle)
{
    // The needle is folded once, before the scan. It must not be empty, as wanted[0] is read
    // below; Search and ReplaceAll return early for an empty text.
    std::vector<char32_t> wanted;
    const auto* p = reinterpret_cast<const unsigned char*>(needle.data());
    for (size_t i = 0; i < needle.size();)
    {
        const size_t bytes = CharacterBytes(p + i, needle.size() - i);
        wanted.push_back(FoldedCharacter(p + i, bytes));
        i += bytes;
    }
    // Moves on by whole characters, so a match does not start inside one. After a partial match
    // the scan resumes one character later, not where the comparison stopped.
    for (size_t i = 0; i < n;)
    {
        const size_t bytes = CharacterBytes(text + i, n - i);
        if (FoldedCharacter(text + i, bytes) == wanted[0])
        {
            size_t j = i + bytes;
            size_t k = 1;
            while (k < wanted.size() && j < n)
            {
                const size_t next = CharacterBytes(text + j, n - j);
                if (FoldedCharacter(text + j, next) != wanted[k])
                    break;
                j += next;
                ++k;
            }
            // The end comes from the text, since characters that fold alike may differ in length.
            // The three-byte Kelvin sign U+212A folds to k, so a needle of k and é (3 bytes) can
            // match 5 bytes of text.
            if (k == wanted.size())
                return std::make_pair(i, j);
        }
        i += bytes;
    }
    return std::nullopt;
}

// Text from other programs: its CR LF pairs become the control's line ends.
QByteArray BytesOfForeignText(const QString& text)
{
    // A lone CR is kept as it is: "a\r\nb\rc" becomes "a\nb\rc".
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    return bytes;
}
} // namespace

// The widget behind the memo. It hands keys, the mouse and drags to its memo first, keeps
// the bytes whole through the clipboard, and answers the input method from the current
// line only.
class TMemoWidget : public QsciScintillaBase
{
    Q_OBJECT

public:
    TMemoWidget();

    // Set at the end of the memo's setup and cleared by its destructor. The widget can receive
    // events before and after that, so handlers that use the pointer test it first.
    TMemo* Memo = nullptr;

    // Lets ProcessKey reach the base class's key handling. Going through keyPressEvent instead
    // would send the message to the memo again, without end.
    void BaseKeyPress(QKeyEvent* event) { QsciScintillaBase::keyPressEvent(event); }
    void BaseKeyRelease(QKeyEvent* event) { QsciScintillaBase::keyReleaseEvent(event); }
    QMimeData* MimeOf(const QByteArray& bytes) const;
    QByteArray BytesOf(const QMimeData* source) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

private:
    // The line around the cursor that the input method sees, as bytes from Start.
    struct TSurrounding
    {
        long Start = 0;
        long End = 0;
    };
    TSurrounding Surrounding() const;
    int SurroundingOffset(const TSurrounding& around, long position) const;
    // False when a handler of the memo asks that the widget do nothing more with the event.
    bool DeliverMouse(QMouseEvent* event);
    // True when the drag carries local files, whether or not the memo accepts them; the caller
    // then leaves the base class out.
    bool ExternalDrag(QDropEvent* event, TDragState state);

    // The file drag now over the memo. A leave event carries no data of its own, so this is what
    // shows that the drag leaving was one of files.
    std::optional<TExternalDragDropObject> FDragged;
};

// The memo's state and its operations on bytes. Conversions, line counts and selections pass
// through here, so that pending insertions and the position index are seen to in one place.
struct TMemoPrivate
{
    explicit TMemoPrivate(TMemo* memo, TMemoWidget* widget)
        : Memo(memo), Edit(widget), Positions(widget, TTextUnit::Character)
    {
    }

    long Send(unsigned int message, long wParam = 0, long lParam = 0) const
    {
        return Edit->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    }
    // The size travels with the pointer, so text with NUL bytes arrives whole.
    long SendText(unsigned int message, const char* bytes, size_t size) const
    {
        return Edit->SendScintilla(message, static_cast<uintptr_t>(size), bytes);
    }
    long Length() const { return Send(S::SCI_GETLENGTH); }

    // Positions are bytes as long as the text is ASCII; the line character index that
    // converts them otherwise is built when first needed, in one pass over the text.
    void NeedIndex() const
    {
        if (IndexAllocated)
            return;
        IndexAllocated = true;
        Send(S::SCI_ALLOCATELINECHARACTERINDEX, S::SC_LINECHARACTERINDEX_UTF32);
    }
    // The pending insertion has to be looked at first: it may hold the first byte beyond ASCII,
    // after which a position no longer equals its byte. In "aéb" position 2 is byte 3. With ASCII
    // text, positions outside the text are clamped to its ends.
    long ByteOf(int position) const
    {
        CompletePending();
        if (Ascii)
            return std::clamp(static_cast<long>(position), 0L, Length());
        NeedIndex();
        return Positions.ByteFromUnit(position);
    }
    // The reverse of ByteOf, with the same need to look at a pending insertion before trusting the
    // ASCII shortcut.
    int PositionOf(long byte) const
    {
        CompletePending();
        if (Ascii)
            return static_cast<int>(std::clamp(byte, 0L, Length()));
        NeedIndex();
        return static_cast<int>(Positions.UnitFromByte(byte));
    }
    long TotalPositions() const
    {
        CompletePending();
        if (Ascii)
            return Length();
        NeedIndex();
        return Positions.TotalUnits();
    }

    // Text changes. Scintilla tells of each one before it happens; the memo's OnChange fires
    // once at the end of the input event or the operation that made them.
    void BeforeChange(int modificationType, long position, long length)
    {
        // The insertion noted before this one is read now, while its bytes still stand at the
        // position recorded for them.
        CompletePending();
        Positions.Invalidate();
        // An insertion can only be noted, as its bytes are not in the text yet. Deleted text is
        // the other way round: it has to be copied now, because after the change it is gone.
        if (modificationType & S::SC_MOD_BEFOREINSERT)
            Pending = {position, length};
        else if (QAccessible::isActive())
        {
            const int offset = MemoUtf16Offset(Edit, position);
            if (offset >= 0)
            {
                const auto* bytes = Positions.Range(position, length);
                ToolChanges.push_back({offset,
                                       QString::fromUtf8(reinterpret_cast<const char*>(bytes),
                                                         static_cast<qsizetype>(length)),
                                       false});
            }
        }
        // A change outside any scope has nothing to report it at its end, so a timer does so on
        // the next turn of the event loop. Testing Dirty keeps it to one timer for a run of
        // changes, and the guarded pointer covers a widget that is gone by then.
        if (!Dirty && ChangeDepth == 0)
            QTimer::singleShot(0, Edit,
                               [edit = QPointer<TMemoWidget>(Edit)]
                               {
                                   if (edit && edit->Memo)
                                       edit->Memo->FMemo->FlushChange();
                               });
        Dirty = true;
    }
    // The notice of an insertion comes before it: what it inserted is looked at once it is
    // in the text, when the next notice comes or the operation ends.
    void CompletePending() const
    {
        if (Pending.Length <= 0)
            return;
        // Cleared before the bytes are read, so that a nested call finds nothing left to do.
        const TInsertion done = Pending;
        Pending = {};
        // An insertion that would reach past the end of the text is dropped rather than read.
        if (done.Position + done.Length > Length())
            return;
        const auto* bytes =
            reinterpret_cast<const char*>(Positions.Range(done.Position, done.Length));
        // The flag goes from true to false and not back, even when the text is later emptied; the
        // price is slower conversion, not wrong positions.
        if (Ascii && HasHighBytes(bytes, done.Length))
            Ascii = false;
        if (QAccessible::isActive())
        {
            const int offset = MemoUtf16Offset(Edit, done.Position);
            if (offset >= 0)
                ToolChanges.push_back(
                    {offset, QString::fromUtf8(bytes, static_cast<qsizetype>(done.Length)), true});
        }
    }
    void FlushChange()
    {
        CompletePending();
        // Accessibility tools hear of the changes in the order they were made, with each offset
        // measured at the time of its change.
        for (const auto& change : ToolChanges)
            NotifyMemoTextChanged(Edit, change.Offset, change.Text, change.Inserted);
        // A change moves the caret too, and a tool that heard only of the text would keep
        // the old one.
        if (!ToolChanges.empty())
            NotifyMemoCursorMoved(Edit);
        ToolChanges.clear();
        if (!Dirty)
            return;
        // Reset before the handler runs, so that a change made by the handler counts as new and
        // brings an OnChange of its own.
        Dirty = false;
        // Turns true when the batch is reported, not at the first change: code inside an open
        // scope still reads the old value.
        Changed = true;
        if (Memo->OnChange)
            Guard([this] { Memo->OnChange(Memo); });
    }

    // Brackets an operation or an input event: changes inside report once, at its end.
    struct TChangeScope
    {
        // Scopes nest by count. On Ctrl+X, ProcessKey opens one and Cut another: the depth goes 1,
        // 2, 1, 0, and OnChange fires once, at 0.
        explicit TChangeScope(TMemoPrivate& memo) : Memo(memo) { ++Memo.ChangeDepth; }
        ~TChangeScope()
        {
            if (--Memo.ChangeDepth == 0)
                Memo.FlushChange();
        }
        TMemoPrivate& Memo;
    };

    // Changes from code that the user may not make: the read-only state steps aside.
    struct TWritable
    {
        // Scintilla refuses changes from code too while it is read-only. Was remembers the state
        // found, so a nested TWritable finds 0 and leaves the state to the outer one.
        explicit TWritable(TMemoPrivate& memo) : Memo(memo), Was(memo.Send(S::SCI_GETREADONLY))
        {
            if (Was)
                Memo.Send(S::SCI_SETREADONLY, 0);
        }
        ~TWritable()
        {
            if (Was)
                Memo.Send(S::SCI_SETREADONLY, 1);
        }
        TMemoPrivate& Memo;
        long Was;
    };

    void ApplyStyles();
    void ApplyScrollBars();
    // Overtype is the reverse of the process-wide insert mode. Other controls can switch that mode
    // too, so it is applied again on focus and before typed input.
    void ApplyInsertMode() { Send(S::SCI_SETOVERTYPE, SystemInsertMode() ? 0 : 1); }
    void ProcessKey(TMessage& message);
    // Replaces bytes start..end by the given ones.
    void Replace(long start, long end, const char* bytes, size_t size)
    {
        Send(S::SCI_SETTARGETRANGE, start, end);
        SendText(S::SCI_REPLACETARGET, bytes, size);
    }
    void ReplaceSelection(const QByteArray& bytes);
    QByteArray SelectedBytes() const;
    void PasteFrom(QClipboard::Mode mode);
    // Wraps the whole text now, if it is small, so that display lines are exact; makes the
    // widget see its current size first, which a hidden widget has not been told yet.
    void PrepareDisplayLines() const;
    // The row within its document line on which the position is shown, 0 for the first. Callers
    // run PrepareDisplayLines first, as the result depends on the wrapping.
    int SubLine(long position) const;

    // Lines of the window: a final line end adds no empty line.
    int WindowLineCount() const;
    std::string WindowLine(int index) const;
    void SetWindowText(const std::string& text);

    TMemo* Memo;
    TMemoWidget* Edit;
    // Mutable because the conversions, which are const, fill its cache. BeforeChange invalidates
    // it ahead of each change.
    mutable TPositionMap Positions;
    TMemoFormat Format = TMemoFormat::CFText;
    // True as long as no byte of 0x80 or above has been seen in the text; positions and byte
    // offsets are then the same number.
    mutable bool Ascii = true;
    mutable bool IndexAllocated = false;
    // Stays set until SetChanged clears it, while Dirty lasts just until the next report.
    bool Changed = false;
    bool Dirty = false;
    int ChangeDepth = 0;
    bool WordWrap = true;
    TScrollStyle ScrollBars = TScrollStyle::Both;
    TBorderStyle BorderStyle = TBorderStyle::Single;
    bool WantTabs = false;
    int UpdateCount = 0;
    // The size last asked of Scintilla, kept so that Import and ReserveText ask again only for
    // more.
    long Allocated = 0;
    // Kept between imports so that its memory is used again for the next piece.
    std::string ImportBuffer;
    // The lines while the memo has no window: DestroyWindow fills it, SetupShow moves it into the
    // window, and the line list reads and edits it in between.
    TStringList RetainedLines;
    std::unique_ptr<TStrings> Lines;
    // The key event being handled, and the character message it was first made into.
    QKeyEvent* CurrentEvent = nullptr;
    TMessage CurrentMessage;

    // A Length of 0 means that no insertion is waiting to be looked at.
    struct TInsertion
    {
        long Position = 0;
        long Length = 0;
    };
    mutable TInsertion Pending;
    // Offset counts UTF-16 units, unlike the memo's positions, because that is how Qt's
    // accessibility counts.
    struct TToolChange
    {
        int Offset;
        QString Text;
        bool Inserted;
    };
    mutable std::vector<TToolChange> ToolChanges;
    std::vector<QMetaObject::Connection> Connections;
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
        // An index equal to the count is valid here and means at the end, so the limit passed is
        // one more than usual.
        if (index < 0 || index > count)
            CheckIndex(index, count + 1);
        TMemoPrivate& d = D();
        TMemoPrivate::TWritable writable(d);
        TMemoPrivate::TChangeScope scope(d);
        if (index < count)
        {
            const std::string line = text + '\n';
            const long at = d.Send(S::SCI_POSITIONFROMLINE, index);
            d.Replace(at, at, line.data(), line.size());
            return;
        }
        // At the end: the text gets a line of its own; an empty one needs a line end to be
        // seen, as a final line end adds no line.
        const long length = d.Length();
        std::string line;
        // With text "a", adding "b" writes "\nb"; with "a\n" it writes just "b", and both end as
        // "a\nb". Adding an empty line to "a" writes "\n\n", which reads as two lines.
        if (length > 0 && !EndsWithLineEnd())
            line += '\n';
        line += text;
        if (text.empty())
            line += '\n';
        d.Replace(length, length, line.data(), line.size());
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
        TMemoPrivate::TWritable writable(d);
        TMemoPrivate::TChangeScope scope(d);
        if (index + 1 < Count())
            d.Replace(d.Send(S::SCI_POSITIONFROMLINE, index),
                      d.Send(S::SCI_POSITIONFROMLINE, index + 1), "", 0);
        else if (index == 0)
            d.Replace(0, d.Length(), "", 0);
        else
            d.Replace(d.Send(S::SCI_GETLINEENDPOSITION, index - 1), d.Length(), "", 0);
    }
    void Clear() override
    {
        if (!FMemo->HandleAllocated())
        {
            D().RetainedLines.Clear();
            return;
        }
        TMemoPrivate& d = D();
        TMemoPrivate::TWritable writable(d);
        TMemoPrivate::TChangeScope scope(d);
        d.Replace(0, d.Length(), "", 0);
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
        TMemoPrivate::TWritable writable(d);
        TMemoPrivate::TChangeScope scope(d);
        const long start = d.Send(S::SCI_POSITIONFROMLINE, index);
        // The line's own end lies outside the replaced range and so survives the change.
        const long end = d.Send(S::SCI_GETLINEENDPOSITION, index);
        // An emptied last line keeps its place with a line end.
        const bool keep = text.empty() && index + 1 == Count() && end == d.Length();
        const std::string line = keep ? std::string("\n") : text;
        d.Replace(start, end, line.data(), line.size());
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
    bool EndsWithLineEnd() const
    {
        const long length = D().Length();
        if (length == 0)
            return false;
        const char last = static_cast<char>(D().Send(S::SCI_GETCHARAT, length - 1));
        // A lone CR counts too, as Scintilla ends a line there as well.
        return last == '\n' || last == '\r';
    }

    TMemo* FMemo;
};

// TMemoWidget

TMemoWidget::TMemoWidget()
{
    InstallMemoAccessibility();
    // Without style bytes: a document of 100 MB would carry 100 MB more for a lexer that
    // this control never has.
    void* document = reinterpret_cast<void*>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE)));
    // The widget takes a reference of its own to the document; the release gives back the one from
    // its creation, without which the document would outlive the widget.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);

    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
    // Enter then inserts a bare LF, the form in which Import and paste store line ends.
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_LF));
    // Only the notices before a change: the widget's accessibility code counts characters
    // from the start of the text on every notice after one.
    SendScintilla(SCI_SETMODEVENTMASK,
                  static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE));
    // Annotations lay out every inserted line while wrapping.
    SendScintilla(SCI_ANNOTATIONSETVISIBLE, static_cast<unsigned long>(ANNOTATION_HIDDEN));
    SendScintilla(SCI_USEPOPUP, static_cast<unsigned long>(SC_POPUP_NEVER));
    // The scroll range starts at one pixel and grows to the widest line shown; from Scintilla's
    // wider default, short lines would scroll into empty space.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    // Left on, Scintilla would rewrite the line ends of pasted text, and a lone CR would not
    // survive.
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0UL);
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_WORD));
    for (unsigned long margin = 0; margin < 5; ++margin)
        SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
    SendScintilla(SCI_SETMARGINLEFT, 0UL, 2L);
    SendScintilla(SCI_SETMARGINRIGHT, 0UL, 2L);

    // Keys the program's menus own (Ctrl+A, Ctrl+D, Shift+Del, Ctrl+Ins, Shift+Ins,
    // Alt+Backspace and the rest), the undo keys (the program undoes on Ctrl+Z itself),
    // Esc (the dialog's cancel key), the zoom keys, and the keys this memo handles itself
    // (cut, copy and paste keep the bytes; Insert switches the process-wide insert mode).
    struct TBinding
    {
        int Key;
        int Modifiers;
    };
    const TBinding cleared[] = {
        {'A', SCMOD_CTRL},          {'D', SCMOD_CTRL},        {'F', SCMOD_CTRL},
        {'G', SCMOD_CTRL},          {'N', SCMOD_CTRL},        {'O', SCMOD_CTRL},
        {'P', SCMOD_CTRL},          {'R', SCMOD_CTRL},        {'S', SCMOD_CTRL},
        {'W', SCMOD_CTRL},          {'Z', SCMOD_CTRL},        {'Z', SCMOD_CTRL | SCMOD_SHIFT},
        {'Y', SCMOD_CTRL},          {SCK_BACK, SCMOD_ALT},    {SCK_BACK, SCMOD_ALT | SCMOD_SHIFT},
        {'X', SCMOD_CTRL},          {'C', SCMOD_CTRL},        {'V', SCMOD_CTRL},
        {SCK_DELETE, SCMOD_SHIFT},  {SCK_INSERT, SCMOD_CTRL}, {SCK_INSERT, SCMOD_SHIFT},
        {SCK_INSERT, SCMOD_NORM},   {SCK_ESCAPE, SCMOD_NORM}, {SCK_ADD, SCMOD_CTRL},
        {SCK_SUBTRACT, SCMOD_CTRL}, {SCK_DIVIDE, SCMOD_CTRL},
    };
    // The key goes in the low 16 bits and the modifiers above them: Ctrl+Z is 0x5A + (2 << 16) =
    // 0x2005A.
    for (const TBinding& binding : cleared)
        SendScintilla(SCI_CLEARCMDKEY,
                      static_cast<unsigned long>(binding.Key + (binding.Modifiers << 16)));
}

bool TMemoWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Installed after the control's own filter, so this runs first: the font and colours
    // are the widget's before anyone hears of the change.
    if (watched == this && Memo)
    {
        switch (event->type())
        {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            Memo->FMemo->ApplyStyles();
            break;
        default:
            break;
        }
    }
    return QsciScintillaBase::eventFilter(watched, event);
}

// The event becomes a message for the memo, which passes OnScan and ends in ProcessKey; that in
// turn acts on the event kept in CurrentEvent. Handled in the message comes back as the event's
// accepted state.
void TMemoWidget::keyPressEvent(QKeyEvent* event)
{
    if (!Memo)
    {
        QsciScintillaBase::keyPressEvent(event);
        return;
    }
    TMemoPrivate& d = *Memo->FMemo;
    // A handler can cause another key event before this one is done, so the outer event and
    // message are saved here and put back at the end.
    QKeyEvent* outer = d.CurrentEvent;
    const TMessage outerMessage = d.CurrentMessage;
    d.CurrentEvent = event;
    d.CurrentMessage = CharMessageOf(event);
    // The handlers get a copy that they may rewrite; CurrentMessage keeps the first form, by which
    // ProcessKey notices the difference.
    TMessage message = d.CurrentMessage;
    // Events arrive accepted; without this, a key that nothing handles would not go on to the
    // parent, such as a dialog.
    event->ignore();
    const QPointer<TMemoWidget> alive(this);
    Guard([&] { Memo->SendMsg(message); });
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
    // Releases go the same way through the memo. KeyMessage keeps them from OnScan by their key-up
    // flag, and ProcessKey sorts them out by the event's type.
    keyPressEvent(event);
}

void TMemoWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (!Memo)
    {
        QsciScintillaBase::inputMethodEvent(event);
        return;
    }
    // Committing a composition may delete and insert in several steps; the scope makes them one
    // OnChange.
    TMemoPrivate::TChangeScope scope(*Memo->FMemo);
    Memo->FMemo->ApplyInsertMode();
    QsciScintillaBase::inputMethodEvent(event);
}

TMemoWidget::TSurrounding TMemoWidget::Surrounding() const
{
    // The current line, but no more than a few thousand bytes of it around the cursor: a
    // line may be the whole document.
    constexpr long Reach = 2048;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    TSurrounding around;
    around.Start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    around.End = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    // Moved to the next character boundary so that the piece does not start inside a character. In
    // a long ASCII line with the caret at 10000, Start becomes 7953 and End, cut the same way,
    // 12047.
    if (caret - around.Start > Reach)
        around.Start = SendScintilla(SCI_POSITIONAFTER, static_cast<unsigned long>(caret - Reach));
    if (around.End - caret > Reach)
        around.End = SendScintilla(SCI_POSITIONBEFORE, static_cast<unsigned long>(caret + Reach));
    return around;
}

// Qt wants cursor and anchor as UTF-16 offsets into the surrounding text, so the bytes up to the
// position are decoded and counted: after a single é, two bytes, the offset is 1. An anchor on
// another line is clamped to the piece's edge.
int TMemoWidget::SurroundingOffset(const TSurrounding& around, long position) const
{
    position = std::clamp(position, around.Start, around.End);
    TPositionMap map(this, TTextUnit::Utf16);
    const auto* bytes = map.Range(around.Start, position - around.Start);
    return static_cast<int>(
        QString::fromUtf8(reinterpret_cast<const char*>(bytes), position - around.Start).size());
}

QVariant TMemoWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query)
    {
    case Qt::ImSurroundingText:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
    case Qt::ImCurrentSelection:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImAbsolutePosition:
    {
        const TSurrounding around = Surrounding();
        const long caret = SendScintilla(SCI_GETCURRENTPOS);
        const long anchor = SendScintilla(SCI_GETANCHOR);
        auto textOf = [this](long start, long end)
        {
            if (end <= start)
                return QString();
            TPositionMap map(this, TTextUnit::Utf16);
            const auto* bytes = map.Range(start, end - start);
            return QString::fromUtf8(reinterpret_cast<const char*>(bytes), end - start);
        };
        switch (query)
        {
        case Qt::ImSurroundingText:
            return textOf(around.Start, around.End);
        case Qt::ImTextBeforeCursor:
            return textOf(around.Start, caret);
        case Qt::ImTextAfterCursor:
            return textOf(caret, around.End);
        // Of a selection over several lines, only the part inside the surrounding piece is given.
        case Qt::ImCurrentSelection:
            return textOf(std::clamp(std::min(anchor, caret), around.Start, around.End),
                          std::clamp(std::max(anchor, caret), around.Start, around.End));
        case Qt::ImCursorPosition:
            return SurroundingOffset(around, caret);
        case Qt::ImAnchorPosition:
            return SurroundingOffset(around, anchor);
        // What is left is the absolute position, counted from the start of the memo in characters
        // and needing the memo's index.
        default:
        {
            if (!Memo)
                return QVariant();
            return Memo->FMemo->PositionOf(caret);
        }
        }
    }
    case Qt::ImReadOnly:
        return SendScintilla(SCI_GETREADONLY) != 0;
    default:
        return QsciScintillaBase::inputMethodQuery(query);
    }
}

bool TMemoWidget::focusNextPrevChild(bool next)
{
    // Tab stays in the memo only when it wants tabs.
    if (Memo && !Memo->FMemo->WantTabs)
        return QWidget::focusNextPrevChild(next);
    // False tells Qt that the focus has not moved, and it then delivers the Tab as an ordinary key
    // press.
    return false;
}

void TMemoWidget::focusInEvent(QFocusEvent* event)
{
    if (Memo)
        Memo->FMemo->ApplyInsertMode();
    QsciScintillaBase::focusInEvent(event);
}

void TMemoWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The control's popup menu is the program's; the widget's own stays away.
    event->ignore();
}

void TMemoWidget::wheelEvent(QWheelEvent* event)
{
    // Scrolls, and never zooms.
    if (event->modifiers() & Qt::ControlModifier)
    {
        // A copy without the Ctrl flag makes the base class scroll. Its accepted state is carried
        // back, as Qt looks at the original event.
        QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(),
                          event->angleDelta(), event->buttons(),
                          event->modifiers() & ~Qt::ControlModifier, event->phase(),
                          event->inverted());
        QsciScintillaBase::wheelEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QsciScintillaBase::wheelEvent(event);
}

bool TMemoWidget::DeliverMouse(QMouseEvent* event)
{
    // Without a memo there is nobody to ask, and the widget goes on by itself.
    if (!Memo)
        return true;
    // The viewport's events reach the widget directly, past the control's filter.
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    const int x = at.x();
    // Handlers count y upwards from the bottom edge: in a memo 100 high, Qt's 0 becomes 99 and 99
    // becomes 0.
    const int y = Memo->GetHeight() - 1 - at.y();
    const TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    const TMouseButton button = ButtonFromQt(event->button());
    bool keep = true;
    Guard(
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
    // The handler may have taken the memo away, so the pointer is tested again before it is used.
    if (!DeliverMouse(event) || !Memo)
        return;
    TMemoPrivate& d = *Memo->FMemo;
    TMemoPrivate::TChangeScope scope(d);
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection())
    {
        // The selection's paste, with its bytes whole.
        const QPoint at = event->position().toPoint();
        const long position =
            SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), at.y());
        // Moves the caret and drops the selection, so that the paste goes in at the clicked place
        // instead of replacing what was selected.
        SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(position));
        d.PasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QsciScintillaBase::mousePressEvent(event);
}

void TMemoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!Memo)
    {
        QsciScintillaBase::mouseReleaseEvent(event);
        return;
    }
    {
        // The braces close the scope before the mouse handler is called, so a change made by the
        // release is reported first.
        TMemoPrivate::TChangeScope scope(*Memo->FMemo);
        if (event->button() != Qt::MiddleButton)
            QsciScintillaBase::mouseReleaseEvent(event);
    }
    // After the widget has placed the cursor, so that a handler reads the new position.
    DeliverMouse(event);
}

void TMemoWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!DeliverMouse(event) || !Memo)
        return;
    // A drag of the selection starts (and, into another widget, ends) in here.
    TMemoPrivate::TChangeScope scope(*Memo->FMemo);
    QsciScintillaBase::mouseMoveEvent(event);
}

void TMemoWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!DeliverMouse(event) || !Memo)
        return;
    QsciScintillaBase::mouseDoubleClickEvent(event);
}

bool TMemoWidget::ExternalDrag(QDropEvent* event, TDragState state)
{
    const std::vector<std::string> files = ExternalFiles(event->mimeData());
    if (files.empty())
        return false;
    // Handlers are told of the first file only. The object is made anew for each event and stays
    // on for the leave event.
    FDragged.emplace(files.front());
    // Without an OnDragOver handler, files are refused.
    bool accept = false;
    if (Memo && Memo->OnDragOver)
    {
        const QPoint at = viewport()->mapTo(this, event->position().toPoint());
        Guard(
            [&] {
                Memo->OnDragOver(Memo, &*FDragged, at.x(), Memo->GetHeight() - 1 - at.y(), state,
                                 accept);
            });
    }
    if (accept)
    {
        // A copy, so that the drag's source does not take this for a move and remove its file.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    else
        event->ignore();
    // True for refused files as well: the base class would otherwise treat the drag as text.
    return true;
}

void TMemoWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!ExternalDrag(event, TDragState::DragEnter))
        QsciScintillaBase::dragEnterEvent(event);
}

void TMemoWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!ExternalDrag(event, TDragState::DragMove))
        QsciScintillaBase::dragMoveEvent(event);
}

void TMemoWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (FDragged)
    {
        bool accept = false;
        // A leaving drag has no position, so 0, 0 is passed, and what the handler answers in
        // accept is not used.
        if (Memo && Memo->OnDragOver)
            Guard([&] { Memo->OnDragOver(Memo, &*FDragged, 0, 0, TDragState::DragLeave, accept); });
        FDragged.reset();
        return;
    }
    QsciScintillaBase::dragLeaveEvent(event);
}

void TMemoWidget::dropEvent(QDropEvent* event)
{
    if (!Memo)
        return;
    TMemoPrivate& d = *Memo->FMemo;
    const std::vector<std::string> files = ExternalFiles(event->mimeData());
    if (!files.empty())
    {
        FDragged.emplace(files.front());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (Memo->OnDragDrop)
        {
            const QPoint at = viewport()->mapTo(this, event->position().toPoint());
            Guard([&]
                  { Memo->OnDragDrop(Memo, &*FDragged, at.x(), Memo->GetHeight() - 1 - at.y()); });
        }
        // A drop ends the drag without a leave event, so the object is cleared here too.
        FDragged.reset();
        return;
    }
    TMemoPrivate::TChangeScope scope(d);
    const bool inside = event->source() == this || event->source() == viewport();
    if (!inside || SendScintilla(SCI_SELECTIONISRECTANGLE) || SendScintilla(SCI_GETREADONLY))
    {
        // Text from elsewhere goes in as the widget puts it.
        QsciScintillaBase::dropEvent(event);
        return;
    }
    // A drag of this memo's own selection: moved or copied here with its bytes whole.
    const QPoint at = event->position().toPoint();
    const long target =
        SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), at.y());
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const bool move = event->dropAction() == Qt::MoveAction;
    event->acceptProposedAction();
    // Dropped on or at the edge of its own selection, the text would end where it already is.
    if (target >= start && target <= end)
        return;
    // A copy, as the selection may be removed before its bytes go in again.
    const QByteArray bytes = d.SelectedBytes();
    // Insertion and removal become one step to undo.
    SendScintilla(SCI_BEGINUNDOACTION);
    long placed = target;
    // Behind the selection the insertion comes first, because removing first would shift the
    // target. Moving "bc" in "abcdef" to 5 gives "abcdebcf", then "adebcf"; placed falls from 5 to
    // 3, where "bc" now starts.
    if (target > end)
    {
        d.Replace(target, target, bytes.constData(), static_cast<size_t>(bytes.size()));
        if (move)
        {
            d.Replace(start, end, "", 0);
            placed -= end - start;
        }
    }
    else
    {
        // Before the selection the removal can come first, as it leaves the target's offset alone.
        if (move)
            d.Replace(start, end, "", 0);
        d.Replace(target, target, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(placed), placed + bytes.size());
}

QMimeData* TMemoWidget::MimeOf(const QByteArray& bytes) const
{
    // Two forms go out: the exact bytes for other memos, and text for other programs, where bytes
    // that are not valid UTF-8 get replaced.
    auto* data = new QMimeData();
    data->setData(MemoMimeType, bytes);
    data->setText(QString::fromUtf8(bytes));
    return data;
}

QByteArray TMemoWidget::BytesOf(const QMimeData* source) const
{
    if (!source)
        return QByteArray();
    // Our own format is preferred, as the text form may have lost bytes.
    if (source->hasFormat(MemoMimeType))
        return source->data(MemoMimeType);
    return BytesOfForeignText(source->text());
}

bool TMemoWidget::canInsertFromMimeData(const QMimeData* source) const
{
    return source && (source->hasFormat(MemoMimeType) || source->hasText());
}

QByteArray TMemoWidget::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    // Whatever the source says, the text goes in as a plain run and not as a column block.
    rectangular = false;
    return BytesOf(source);
}

QMimeData* TMemoWidget::toMimeData(const QByteArray& text, bool rectangular) const
{
    // The widget hands over its selection when a drag starts or the selection is claimed;
    // taken from the text itself it is whole, NULs included.
    if (!rectangular && Memo)
        return MimeOf(Memo->FMemo->SelectedBytes());
    return MimeOf(text);
}

// A change of the application's palette reaches only widgets without a palette of their
// own, and a memo has one. One watcher tells every memo, so that system colours resolve
// anew.
class TPaletteWatcher : public QObject
{
public:
    static void Add(TMemo* memo)
    {
        // Created with the first memo and owned by the application object. Instance turns null
        // when the watcher goes, so a memo destroyed after it finds nothing to leave.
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
        if (Instance)
            std::erase(Instance->FMemos, memo);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            for (TMemo* memo : std::vector<TMemo*>(FMemos))
                memo->ApplyColors();
        return false;
    }

private:
    static inline QPointer<TPaletteWatcher> Instance;
    std::vector<TMemo*> FMemos;
};

// TMemoPrivate

void TMemoPrivate::ApplyStyles()
{
    // The font and colours are set on the default style first, and SCI_STYLECLEARALL then copies
    // that style to the others. A style setting added below that call would not reach them.
    const QFont font = Edit->font();
    const QByteArray family = font.family().toUtf8();
    Edit->SendScintilla(S::SCI_STYLESETFONT, static_cast<uintptr_t>(S::STYLE_DEFAULT),
                        family.constData());
    // A font set in pixels reports a point size of -1; QFontInfo then gives the size really used.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    // Sent in hundredths of a point, rounded: 10.5 points become 1050.
    Send(S::SCI_STYLESETSIZEFRACTIONAL, S::STYLE_DEFAULT, static_cast<long>(points * 100 + 0.5));
    // A face named by its style (Bold, Oblique) draws as its style says, whatever weight the
    // font asks for: the widget measures the text with the weight and slant it is sent, so
    // it gets the style's from the font database.
    int weight = font.weight();
    bool italic = font.italic();
    // A style name that the database does not know has no positive weight, and the font's own
    // weight and slant stay.
    if (!font.styleName().isEmpty() &&
        QFontDatabase::weight(font.family(), font.styleName()) > 0)
    {
        // The size of 10 does not matter, as only weight and slant are read from the face.
        const QFont face = QFontDatabase::font(font.family(), font.styleName(), 10);
        weight = face.weight();
        italic = face.style() != QFont::StyleNormal;
    }
    Send(S::SCI_STYLESETWEIGHT, S::STYLE_DEFAULT, weight);
    Send(S::SCI_STYLESETITALIC, S::STYLE_DEFAULT, italic ? 1 : 0);
    Send(S::SCI_STYLESETUNDERLINE, S::STYLE_DEFAULT, font.underline() ? 1 : 0);
    // The control's own colours, system colours resolved now; the selection follows the
    // desktop's.
    const QColor text = ToQColor(Memo->GetPenColor());
    const QColor paper = ToQColor(Memo->GetColor());
    const QPalette palette = QApplication::palette(Edit);
    Edit->SendScintilla(S::SCI_STYLESETFORE, static_cast<unsigned long>(S::STYLE_DEFAULT), text);
    Edit->SendScintilla(S::SCI_STYLESETBACK, static_cast<unsigned long>(S::STYLE_DEFAULT), paper);
    Send(S::SCI_STYLECLEARALL);
    Edit->SendScintilla(S::SCI_SETCARETFORE, text);
    Edit->SendScintilla(S::SCI_SETSELFORE, 1UL, palette.color(QPalette::HighlightedText));
    Edit->SendScintilla(S::SCI_SETSELBACK, 1UL, palette.color(QPalette::Highlight));
}

// Wrapped lines do not run past the window's edge, so the horizontal bar is hidden while WordWrap
// is on. ScrollBars keeps the value asked for, and the bar returns when wrapping is turned off.
void TMemoPrivate::ApplyScrollBars()
{
    const bool horizontal =
        ScrollBars == TScrollStyle::Horizontal || ScrollBars == TScrollStyle::Both;
    const bool vertical = ScrollBars == TScrollStyle::Vertical || ScrollBars == TScrollStyle::Both;
    Send(S::SCI_SETHSCROLLBAR, horizontal && !WordWrap ? 1 : 0);
    Send(S::SCI_SETVSCROLLBAR, vertical ? 1 : 0);
}

void TMemoPrivate::ProcessKey(TMessage& message)
{
    // The widget acts on the key event when the record is still the one made from it, and
    // on a key event made from the record when a handler has rewritten it.
    QKeyEvent* original = CurrentEvent;
    const bool rewritten = !original || message.Param1 != CurrentMessage.Param1 ||
                           message.Param2 != CurrentMessage.Param2;
    QKeyEvent made = KeyEventOf(message);
    QKeyEvent* event = rewritten ? &made : original;
    event->ignore();

    if (event->type() == QEvent::KeyRelease)
        Edit->BaseKeyRelease(event);
    else
    {
        // The mask drops the number pad's flag, so that its Insert counts as the plain key.
        const Qt::KeyboardModifiers modifiers =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const int key = event->key();
        TChangeScope scope(*this);
        // Insert with modifiers is left alone, as those keys belong to the program's menus.
        if (key == Qt::Key_Insert && modifiers == Qt::NoModifier)
        {
            SetSystemInsertMode(!SystemInsertMode());
            ApplyInsertMode();
            event->accept();
        }
        else if (modifiers == Qt::ControlModifier &&
                 (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V))
        {
            if (key == Qt::Key_X)
                Memo->Cut();
            else if (key == Qt::Key_C)
                Memo->Copy();
            else
                Memo->Paste();
            // Accepted even when nothing was cut or pasted, for example in a read-only memo, so
            // the key goes no further.
            event->accept();
        }
        else if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !WantTabs)
        {
            // Only a record sent from code gets here; a real Tab has moved the focus.
        }
        else
        {
            ApplyInsertMode();
            Edit->BaseKeyPress(event);
        }
    }
    // Handled is set here and not cleared, so a message that was already handled stays so.
    if (event->isAccepted())
        message.Handled = true;
}

QByteArray TMemoPrivate::SelectedBytes() const
{
    const long start = Send(S::SCI_GETSELECTIONSTART);
    const long end = Send(S::SCI_GETSELECTIONEND);
    if (end <= start)
        return QByteArray();
    const auto* bytes = Positions.Range(start, end - start);
    // Copies the bytes, so the result stays good when the text changes afterwards.
    return QByteArray(reinterpret_cast<const char*>(bytes), end - start);
}

// Does not look at the read-only state itself; Insert, Cut and PasteFrom test it before they call
// this.
void TMemoPrivate::ReplaceSelection(const QByteArray& bytes)
{
    Send(S::SCI_BEGINUNDOACTION);
    Send(S::SCI_TARGETFROMSELECTION);
    SendText(S::SCI_REPLACETARGET, bytes.constData(), static_cast<size_t>(bytes.size()));
    // After the replacement the target covers the new bytes, so its end is where the caret belongs
    // after typing or pasting.
    const long end = Send(S::SCI_GETTARGETEND);
    Send(S::SCI_SETSEL, end, end);
    Send(S::SCI_ENDUNDOACTION);
}

void TMemoPrivate::PasteFrom(QClipboard::Mode mode)
{
    if (Send(S::SCI_GETREADONLY))
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData(mode);
    if (!data || !(data->hasFormat(MemoMimeType) || data->hasText()))
        return;
    TChangeScope scope(*this);
    ReplaceSelection(Edit->BytesOf(data));
}

void TMemoPrivate::PrepareDisplayLines() const
{
    // Qt holds back the resize event of a hidden widget. It is sent now so that lines wrap at the
    // real width, and the flag is cleared so that showing the widget does not send it again.
    if (Edit->testAttribute(Qt::WA_PendingResizeEvent))
    {
        QResizeEvent resize(Edit->size(), QSize());
        QApplication::sendEvent(Edit, &resize);
        Edit->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    // Asking for the last line makes the widget wrap everything before it.
    if (WordWrap && Length() <= FullWrapLimit)
        Send(S::SCI_ENSUREVISIBLE, Send(S::SCI_GETLINECOUNT) - 1);
}

int TMemoPrivate::SubLine(long position) const
{
    const long line = Send(S::SCI_LINEFROMPOSITION, position);
    const long start = Send(S::SCI_POSITIONFROMLINE, line);
    // At least 1, as the height is divided by below. A position 40 pixels under the start of its
    // line, with rows 20 high, is on row 2.
    const long height = std::max(1L, Send(S::SCI_TEXTHEIGHT, line));
    const long y = Send(S::SCI_POINTYFROMPOSITION, 0, position);
    const long y0 = Send(S::SCI_POINTYFROMPOSITION, 0, start);
    return static_cast<int>(std::max(0L, (y - y0) / height));
}

int TMemoPrivate::WindowLineCount() const
{
    const long length = Length();
    if (length == 0)
        return 0;
    const long lines = Send(S::SCI_GETLINECOUNT);
    // Scintilla sees two lines in "a\n", the second one empty and starting at the text's end; the
    // memo counts one. For "a" both count one.
    const bool lastEmpty = Send(S::SCI_POSITIONFROMLINE, lines - 1) == length;
    return static_cast<int>(lastEmpty ? lines - 1 : lines);
}

std::string TMemoPrivate::WindowLine(int index) const
{
    const long start = Send(S::SCI_POSITIONFROMLINE, index);
    const long end = Send(S::SCI_GETLINEENDPOSITION, index);
    if (end <= start)
        return std::string();
    const auto* bytes = Positions.Range(start, end - start);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - start));
}

void TMemoPrivate::SetWindowText(const std::string& text)
{
    TWritable writable(*this);
    TChangeScope scope(*this);
    Replace(0, Length(), text.data(), text.size());
}

// TMemo

TMemo::TMemo(TComponent* AOwner) : TControl(AOwner, new TMemoWidget())
{
    auto* widget = static_cast<TMemoWidget*>(Widget());
    FMemo = std::make_unique<TMemoPrivate>(this, widget);
    FMemo->Lines = std::make_unique<TMemoLines>(this);
    // Set once the private state and the line list exist, because the widget's handlers go
    // straight from Memo to them.
    widget->Memo = this;
    widget->installEventFilter(widget);
    TPaletteWatcher::Add(this);
    FMemo->Connections.push_back(QObject::connect(
        widget, &QsciScintillaBase::SCN_MODIFIED, widget,
        [this](int position, int modificationType, const char*, int length, int, int, int, int, int,
               int)
        {
            if (modificationType & (S::SC_MOD_BEFOREINSERT | S::SC_MOD_BEFOREDELETE))
                FMemo->BeforeChange(modificationType, position, length);
        }));
    FMemo->Connections.push_back(QObject::connect(widget, &QsciScintillaBase::SCN_UPDATEUI, widget,
                                                  [widget](int updated)
                                                  {
                                                      if (updated & S::SC_UPDATE_SELECTION)
                                                          NotifyMemoCursorMoved(widget);
                                                  }));
    // Brings key messages, from the widget or sent by code, to KeyMessage.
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
    auto* widget = FMemo->Edit;
    // The change handler uses the memo, so it is cut off before the private state goes. Clearing
    // the widget's pointer then makes its later events pass the memo by.
    for (const auto& connection : FMemo->Connections)
        QObject::disconnect(connection);
    widget->removeEventFilter(widget);
    TPaletteWatcher::Remove(this);
    widget->Memo = nullptr;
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
                    // A list replaces the lines one by one with painting held back; any other kind
                    // of value is set as a whole text.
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
                    // A memo without lines yields no value for the property, rather than an empty
                    // list.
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
    // Null, or the memo's own list, leaves the text as it is.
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
    // Stored first, as ApplyScrollBars reads it to decide on the horizontal bar.
    FMemo->WordWrap = value;
    FMemo->Send(S::SCI_SETWRAPMODE, value ? S::SC_WRAP_WORD : S::SC_WRAP_NONE);
    FMemo->ApplyScrollBars();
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
    // Any value other than None is kept as Single, the one border that is drawn.
    FMemo->BorderStyle = value == TBorderStyle::None ? TBorderStyle::None : TBorderStyle::Single;
    FMemo->Edit->setFrameStyle(value == TBorderStyle::None ? QFrame::NoFrame
                                                           : QFrame::StyledPanel | QFrame::Sunken);
}

bool TMemo::GetReadOnly() const
{
    return FMemo->Send(S::SCI_GETREADONLY) != 0;
}

void TMemo::SetReadOnly(bool value)
{
    FMemo->Send(S::SCI_SETREADONLY, value ? 1 : 0);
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
    if (FMemo->UpdateCount++ == 0)
        FMemo->Edit->setUpdatesEnabled(false);
}

void TMemo::EndUpdate()
{
    // A surplus call is ignored, so the count cannot go below 0 and hold up the painting of a
    // later pair.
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
    TMemoPrivate& d = *FMemo;
    // A little slack for the edits that follow a load.
    const long wanted = static_cast<long>(bytes) + (1L << 16);
    if (wanted > d.Allocated && wanted > d.Length())
    {
        d.Allocated = wanted;
        d.Send(S::SCI_ALLOCATE, wanted);
    }
}

// Inserts a piece at the insertion point and moves the point behind it. Returns the number of
// source bytes taken, not of bytes stored, so a caller can step through its buffer; 0 means that
// the piece did not go in.
size_t TMemo::Import(const char* bytes, size_t size, int& insertionPoint)
{
    if (size == 0)
        return 0;
    TMemoPrivate& d = *FMemo;
    const char* data = bytes;
    size_t n = size;
    // Bytes without a CR go in straight from the caller's buffer; a copy is made only when there
    // may be something to convert.
    if (d.Format == TMemoFormat::CFText && std::memchr(bytes, '\r', size))
    {
        // Each CR LF becomes one line end; a lone CR stays the byte it is.
        d.ImportBuffer.clear();
        d.ImportBuffer.reserve(size);
        const char* p = bytes;
        const char* end = bytes + size;
        while (p < end)
        {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
            if (!cr)
            {
                d.ImportBuffer.append(p, end);
                break;
            }
            d.ImportBuffer.append(p, cr);
            // The CR is left out only when its LF follows in the same piece, and the LF goes in
            // with the next run: "a\r\nb\r" becomes "a\nb\r". A pair cut between two calls keeps
            // its CR, so callers should not split one.
            if (!(cr + 1 < end && cr[1] == '\n'))
                d.ImportBuffer.push_back('\r');
            p = cr + 1;
        }
        data = d.ImportBuffer.data();
        n = d.ImportBuffer.size();
    }
    TMemoPrivate::TWritable writable(d);
    TMemoPrivate::TChangeScope scope(d);
    // Length, position and total are taken before the text changes; the check and the new
    // insertion point below are worked out from the differences.
    const long length = d.Length();
    const long position = d.ByteOf(insertionPoint);
    const long before = d.TotalPositions();
    // Room for this piece and the ones that are likely to follow, so that the text is not
    // copied piece by piece as it grows.
    const long needed = length + static_cast<long>(n);
    if (needed > d.Allocated)
    {
        // At least 1 MiB, otherwise twice what is needed: 3 MiB of text asks for 6 MiB, which
        // lasts until the text has doubled.
        d.Allocated = std::max(needed * 2, 1L << 20);
        d.Send(S::SCI_ALLOCATE, d.Allocated);
    }
    // Into a control without an undo history the import comes as its first state, not as
    // a change to undo: recording it would double the memory of a large text.
    const bool record = d.Send(S::SCI_CANUNDO) || d.Send(S::SCI_CANREDO);
    if (!record)
        d.Send(S::SCI_SETUNDOCOLLECTION, 0);
    if (position >= length)
        d.SendText(S::SCI_APPENDTEXT, data, n);
    else
        d.Replace(position, position, data, n);
    // Turned on again ahead of the returns below, or the user's later edits could not be undone.
    if (!record)
        d.Send(S::SCI_SETUNDOCOLLECTION, 1);
    // If the text did not grow by exactly the bytes sent, the import counts as failed and the
    // insertion point stays.
    if (d.Length() - length != static_cast<long>(n))
        return 0;
    // Measured as the growth of the whole text, because a piece may complete a character that the
    // one before it began.
    insertionPoint += static_cast<int>(d.TotalPositions() - before);
    return size;
}

// Fills the buffer from the insertion point and moves the point behind the characters written. The
// buffer should hold at least 4 bytes: if the first character does not fit, the result is 0, the
// same as at the end of the text.
size_t TMemo::Export(int& insertionPoint, char* buffer, size_t count)
{
    TMemoPrivate& d = *FMemo;
    const long length = d.Length();
    const long start = d.ByteOf(insertionPoint);
    if (start >= length || count == 0)
        return 0;
    const bool crlf = d.Format == TMemoFormat::CFText;
    // Enough bytes for count output bytes and the longest character after them.
    const long available = std::min(length - start, static_cast<long>(count) + 4);
    const unsigned char* text = d.Positions.Range(start, available);
    size_t out = 0;
    long i = 0;
    long characters = 0;
    while (i < available && out < count)
    {
        // A run of ASCII bytes that need no translation goes across at once.
        long run = i;
        // Limited by both the text at hand and the room left, so the copy cannot overrun the
        // buffer.
        const long runLimit = std::min(available, i + static_cast<long>(count - out));
        while (run < runLimit && text[run] < 0x80 && !(crlf && text[run] == '\n'))
            ++run;
        if (run > i)
        {
            std::memcpy(buffer + out, text + i, static_cast<size_t>(run - i));
            out += static_cast<size_t>(run - i);
            characters += run - i;
            i = run;
            continue;
        }
        if (text[i] == '\n')
        {
            // The pair is not split. "ab\ncd" with room for 3 gives "ab" and returns 2; the next
            // call starts with "\r\n".
            if (out + 2 > count)
                break;
            buffer[out++] = '\r';
            buffer[out++] = '\n';
            ++i;
            ++characters;
            continue;
        }
        const size_t bytes = CharacterBytes(text + i, static_cast<size_t>(available - i));
        if (out + bytes > count)
            break;
        std::memcpy(buffer + out, text + i, bytes);
        out += bytes;
        i += static_cast<long>(bytes);
        ++characters;
    }
    // Counts characters of the text, so a line end written as two bytes moves the point by one.
    insertionPoint += static_cast<int>(characters);
    // The next piece starts here: no walk from the start of the line to find it again.
    if (!d.Ascii)
        d.Positions.Remember(insertionPoint, start + i);
    return out;
}

// The number of bytes Export would write for these characters: under CFText each LF counts twice,
// so "a\nb" gives 4.
size_t TMemo::QueryFormatTextLength(int start, int count) const
{
    TMemoPrivate& d = *FMemo;
    const long from = d.ByteOf(start);
    const long to = d.ByteOf(start + count);
    if (to <= from)
        return 0;
    size_t bytes = static_cast<size_t>(to - from);
    if (d.Format == TMemoFormat::CFText)
    {
        const auto* text = reinterpret_cast<const char*>(d.Positions.Range(from, to - from));
        const char* end = text + (to - from);
        for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));
             ++p)
            ++bytes;
    }
    return bytes;
}

int TMemo::QueryTextLength() const
{
    return static_cast<int>(FMemo->TotalPositions());
}

int TMemo::QuerySel(int which) const
{
    // The anchor can lie after the cursor. Selecting backwards from 8 to 3 gives anchor 8 and
    // cursor 3, while the smaller end asked for is 3.
    const long anchor = FMemo->Send(S::SCI_GETANCHOR);
    const long cursor = FMemo->Send(S::SCI_GETCURRENTPOS);
    switch (which)
    {
    case MLFQS_MINSEL:
        return FMemo->PositionOf(std::min(anchor, cursor));
    case MLFQS_MAXSEL:
        return FMemo->PositionOf(std::max(anchor, cursor));
    case MLFQS_ANCHORSEL:
        return FMemo->PositionOf(anchor);
    case MLFQS_CURSORSEL:
        return FMemo->PositionOf(cursor);
    default:
        return 0;
    }
}

void TMemo::SetSel(int anchor, int cursor)
{
    const long anchorByte = FMemo->ByteOf(anchor);
    FMemo->Send(S::SCI_SETSEL, anchorByte, FMemo->ByteOf(cursor));
}

void TMemo::SelectAll()
{
    FMemo->Send(S::SCI_SELECTALL);
}

int TMemo::LineFromChar(int position) const
{
    TMemoPrivate& d = *FMemo;
    const long byte = d.ByteOf(position);
    const long line = d.Send(S::SCI_LINEFROMPOSITION, byte);
    if (!d.WordWrap)
        return static_cast<int>(line);
    d.PrepareDisplayLines();
    return static_cast<int>(d.Send(S::SCI_VISIBLEFROMDOCLINE, line)) + d.SubLine(byte);
}

int TMemo::CharFromLine(int line) const
{
    TMemoPrivate& d = *FMemo;
    if (line < 0)
        return 0;
    if (!d.WordWrap)
    {
        // A line beyond the last one gives the end of the text.
        if (line >= d.Send(S::SCI_GETLINECOUNT))
            return QueryTextLength();
        return d.PositionOf(d.Send(S::SCI_POSITIONFROMLINE, line));
    }
    d.PrepareDisplayLines();
    const long docLine = d.Send(S::SCI_DOCLINEFROMVISIBLE, line);
    const int subLine = line - static_cast<int>(d.Send(S::SCI_VISIBLEFROMDOCLINE, docLine));
    long low = d.Send(S::SCI_POSITIONFROMLINE, docLine);
    long high = d.Send(S::SCI_GETLINEENDPOSITION, docLine);
    if (subLine <= 0)
        return d.PositionOf(low);
    // A display line beyond the text still finds some document line, but that one has too few
    // rows.
    if (d.SubLine(high) < subLine)
        return QueryTextLength();
    // The first byte of the line that lies on the wanted display line.
    while (low < high)
    {
        const long middle = low + (high - low) / 2;
        if (d.SubLine(middle) >= subLine)
            high = middle;
        else
            low = middle + 1;
    }
    return d.PositionOf(low);
}

bool TMemo::Search(const std::string& text, bool caseSensitive, TSearchStart start)
{
    if (text.empty())
        return false;
    TMemoPrivate& d = *FMemo;
    // A match leaves the caret at its end, so searching again from the cursor finds the next one.
    const long from = start == TSearchStart::Top ? 0 : d.Send(S::SCI_GETCURRENTPOS);
    if (!caseSensitive && HasHighBytes(text.data(), static_cast<long>(text.size())))
    {
        // The widget folds only ASCII letters; letters beyond are compared here.
        const long length = d.Length();
        const auto* bytes = d.Positions.Range(from, length - from);
        const auto match = FindFolded(bytes, static_cast<size_t>(length - from), text);
        if (!match)
            return false;
        // The match is given relative to from, where the searched range starts.
        d.Send(S::SCI_SETSEL, from + static_cast<long>(match->first),
               from + static_cast<long>(match->second));
        return true;
    }
    d.Send(S::SCI_SETTARGETRANGE, from, d.Length());
    d.Send(S::SCI_SETSEARCHFLAGS, caseSensitive ? S::SCFIND_MATCHCASE : 0);
    const long found = d.SendText(S::SCI_SEARCHINTARGET, text.data(), text.size());
    if (found < 0)
        return false;
    d.Send(S::SCI_SETSEL, found, d.Send(S::SCI_GETTARGETEND));
    return true;
}

bool TMemo::Insert(const std::string& text)
{
    TMemoPrivate& d = *FMemo;
    // Unlike Import and the line list, this keeps to the read-only state.
    if (GetReadOnly())
        return false;
    TMemoPrivate::TChangeScope scope(d);
    d.ReplaceSelection(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    return true;
}

// Searches and replaces in turn, and goes on behind each replacement, so that inserted text is not
// searched again: "a" replaced by "aa" turns "aba" into "aabaa" with a count of 2.
int TMemo::ReplaceAll(const std::string& text, bool caseSensitive, TSearchStart start,
                      const std::string& replacement)
{
    TMemoPrivate& d = *FMemo;
    if (text.empty() || GetReadOnly())
        return 0;
    TMemoPrivate::TChangeScope scope(d);
    const bool folded = !caseSensitive && HasHighBytes(text.data(), static_cast<long>(text.size()));
    long from = start == TSearchStart::Top ? 0 : d.Send(S::SCI_GETCURRENTPOS);
    int count = 0;
    for (;;)
    {
        long first = 0;
        long end = 0;
        // Read again on each pass, as does the range of bytes below, because the last replacement
        // may have moved and resized the text.
        const long length = d.Length();
        if (folded)
        {
            const auto* bytes = d.Positions.Range(from, length - from);
            const auto match = FindFolded(bytes, static_cast<size_t>(length - from), text);
            if (!match)
                break;
            first = from + static_cast<long>(match->first);
            end = from + static_cast<long>(match->second);
        }
        else
        {
            d.Send(S::SCI_SETTARGETRANGE, from, length);
            d.Send(S::SCI_SETSEARCHFLAGS, caseSensitive ? S::SCFIND_MATCHCASE : 0);
            first = d.SendText(S::SCI_SEARCHINTARGET, text.data(), text.size());
            if (first < 0)
                break;
            end = d.Send(S::SCI_GETTARGETEND);
        }
        // The undo group opens at the first match, so a search without one leaves the history and
        // the caret alone.
        if (count == 0)
            d.Send(S::SCI_BEGINUNDOACTION);
        d.Replace(first, end, replacement.data(), replacement.size());
        from = first + static_cast<long>(replacement.size());
        ++count;
    }
    if (count > 0)
    {
        d.Send(S::SCI_ENDUNDOACTION);
        d.Send(S::SCI_SETSEL, from, from);
    }
    return count;
}

bool TMemo::Undo()
{
    TMemoPrivate& d = *FMemo;
    if (GetReadOnly() || !d.Send(S::SCI_CANUNDO))
        return false;
    TMemoPrivate::TChangeScope scope(d);
    d.Send(S::SCI_UNDO);
    return true;
}

void TMemo::ResetUndo()
{
    // With the history gone, the next Import again takes its text in without recording it.
    FMemo->Send(S::SCI_EMPTYUNDOBUFFER);
}

bool TMemo::QueryChanged() const
{
    return FMemo->Changed;
}

void TMemo::SetChanged(bool value)
{
    FMemo->Changed = value;
    // Tells Scintilla that the text as it stands is the unmodified one.
    if (!value)
        FMemo->Send(S::SCI_SETSAVEPOINT);
}

void TMemo::Cut()
{
    if (GetReadOnly())
        return;
    TMemoPrivate& d = *FMemo;
    const long start = d.Send(S::SCI_GETSELECTIONSTART);
    const long end = d.Send(S::SCI_GETSELECTIONEND);
    if (end <= start)
        return;
    // Before the deletion, while the selection still holds its bytes.
    Copy();
    TMemoPrivate::TChangeScope scope(d);
    d.ReplaceSelection(QByteArray());
}

void TMemo::Copy()
{
    TMemoPrivate& d = *FMemo;
    // A column block is left to the widget, since SelectedBytes takes one unbroken range.
    if (d.Send(S::SCI_SELECTIONISRECTANGLE))
    {
        d.Send(S::SCI_COPY);
        return;
    }
    const QByteArray bytes = d.SelectedBytes();
    // Without a selection the clipboard keeps what it has.
    if (bytes.isEmpty())
        return;
    QApplication::clipboard()->setMimeData(d.Edit->MimeOf(bytes));
}

void TMemo::Paste()
{
    FMemo->PasteFrom(QClipboard::Clipboard);
}

int TMemo::FontHeight() const
{
    return static_cast<int>(FMemo->Send(S::SCI_TEXTHEIGHT, 0));
}

void TMemo::SetupShow()
{
    // The window has to exist before the retained lines can go into it.
    TControl::SetupShow();
    TStringList& retained = FMemo->RetainedLines;
    if (retained.Count() == 0)
        return;
    std::string text;
    for (int i = 0; i < retained.Count(); ++i)
    {
        if (i > 0)
            text += '\n';
        text += retained.Strings(i);
    }
    // An empty last line needs a line end of its own to be counted: "a" and "" become "a\n\n",
    // which reads back as two lines.
    if (retained.Strings(retained.Count() - 1).empty())
        text += '\n';
    FMemo->SetWindowText(text);
    // From here on the window holds the text, and a second showing must not put the old lines
    // back.
    retained.Clear();
}

void TMemo::DestroyWindow()
{
    if (HandleAllocated())
    {
        // Copied before the base class lets the window go, as the line list turns to this copy
        // once there is no handle.
        TStringList& retained = FMemo->RetainedLines;
        retained.Clear();
        const int count = FMemo->WindowLineCount();
        for (int i = 0; i < count; ++i)
            retained.Add(FMemo->WindowLine(i));
    }
    TControl::DestroyWindow();
}

void TMemo::KeyMessage(TMessage& Msg)
{
    // OnScan hears of presses but not releases. A handler that sets the code to 0 takes the key,
    // and it does not reach ProcessKey.
    if (!(Msg.Param1Lo() & KC_KEYUP) && OnScan)
    {
        TKeyCode code = KeyCodeOf(Msg);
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
    FMemo->ApplyStyles();
}

#include "TMemo.moc"
