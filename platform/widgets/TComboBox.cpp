/*
 * Implements a combo box whose texts live in a TItemStrings and are mirrored into Qt widgets: a
 * QComboBox for the two drop-down styles, or an entry field above a QListWidget for the simple
 * one. Changes to the strings arrive through the TView overrides of TComboBoxImpl, which update
 * whichever widgets are present. Build replaces the widgets when the style changes and carries
 * text and selection over. User actions travel the other way, from Qt signals through Changed,
 * Focused and Selected to the owner's events. Updates made from code block the Qt signals, so that
 * they are not taken for user actions.
 */
#include "TComboBox.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TItemStrings.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>

namespace
{
// The control's window holds the widgets of its style and lays them out.
class TComboBoxWidget : public QWidget
{
public:
    std::function<void()> Layout;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Empty before TComboBox's constructor has set it and again once its destructor has run.
        if (Layout)
            Layout();
    }
};

// The entry field of the simple style: the arrow keys move through the list below it.
class TComboEdit : public QLineEdit
{
public:
    // Returns true when it has used the key, which then does not reach QLineEdit.
    std::function<bool(int key)> ArrowKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (ArrowKey && event->modifiers() == Qt::NoModifier && ArrowKey(event->key()))
        {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};
} // namespace

struct TComboBoxImpl : TItemStrings::TView
{
    TComboBoxImpl(TComboBox& owner, TComboBoxWidget* container)
        : Owner(owner), Items(*this), Container(container)
    {
    }

    void ItemInserted(int index, const std::string& text) override
    {
        if (List)
        {
            const QSignalBlocker blocker(List);
            List->insertItem(index, ToQString(text));
            return;
        }
        const QSignalBlocker blocker(Combo);
        // Qt makes the first entry of an empty combo current and copies its text into the entry
        // field. With "abc" typed and "x" added, the field would turn to "x"; index -1 and the
        // saved text undo that. Setting -1 empties the field, so the text is put back after it.
        const int current = Combo->currentIndex();
        const QString typed = Combo->isEditable() ? Combo->currentText() : QString();
        Combo->insertItem(index, ToQString(text));
        // The first entry of an empty list is not selected by being added.
        if (current < 0)
        {
            Combo->setCurrentIndex(-1);
            if (Combo->isEditable())
                Combo->setEditText(typed);
        }
    }

    void ItemDeleted(int index) override
    {
        if (List)
        {
            const QSignalBlocker blocker(List);
            // Has to be read before takeItem, after which the row holds another entry or none.
            const bool wasSelected = List->item(index) && List->item(index)->isSelected();
            // takeItem hands the item over to the caller, so it is deleted here.
            delete List->takeItem(index);
            if (wasSelected)
            {
                // Qt moves the current row to a neighbour when the current one goes. Clearing both
                // selection and row leaves nothing selected instead.
                List->clearSelection();
                List->setCurrentRow(-1);
            }
            return;
        }
        const QSignalBlocker blocker(Combo);
        // As in the list, deleting the current entry selects no neighbour. With A, B, C and B
        // current, deleting B gives index -1, while an editable field still shows "B".
        const bool wasCurrent = Combo->currentIndex() == index;
        const QString typed = Combo->isEditable() ? Combo->currentText() : QString();
        Combo->removeItem(index);
        if (wasCurrent)
        {
            Combo->setCurrentIndex(-1);
            if (Combo->isEditable())
                Combo->setEditText(typed);
        }
    }

    void ItemChanged(int index, const std::string& text) override
    {
        if (List)
        {
            // No blocker here: a new item text emits neither currentRowChanged nor itemActivated,
            // the two list signals in use. The entry field above keeps its text.
            if (QListWidgetItem* item = List->item(index))
                item->setText(ToQString(text));
            return;
        }
        const QSignalBlocker blocker(Combo);
        Combo->setItemText(index, ToQString(text));
    }

    void ItemsCleared() override
    {
        Focus.Cancel();
        if (List)
        {
            const QSignalBlocker blocker(List);
            List->clear();
            return;
        }
        const QSignalBlocker blocker(Combo);
        // Emptying the combo also empties its entry field, so the typed text is saved and put
        // back.
        const QString typed = Combo->isEditable() ? Combo->currentText() : QString();
        Combo->clear();
        if (Combo->isEditable())
            Combo->setEditText(typed);
    }

    // Switching updates off on the container also holds back painting of the widgets inside it.
    void ItemsUpdating(bool updating) override { Container->setUpdatesEnabled(!updating); }

    // Puts up the widgets of the style, with the items, text and selection of before.
    void Build(TComboBoxStyle style)
    {
        // Both values are read from the live widgets, so this must come before the deletes. On the
        // first build there are none, which gives an empty text and -1.
        const std::string text = Combo || Edit ? Owner.GetText() : std::string();
        const int index = Combo || List ? Owner.GetItemIndex() : -1;
        delete Combo.data();
        delete Edit.data();
        delete List.data();
        if (style == TComboBoxStyle::Simple)
            BuildSimple();
        else
            BuildDropDown(style == TComboBoxStyle::DropDown);
        // A hidden container gets its resize event only when it is shown, so the new widgets are
        // laid out here directly.
        Layout();
        // Selection first, text second: selecting overwrites the entry field. With entry "B"
        // selected and "Bx" typed, the field becomes "B" and then "Bx" again. A drop-down list has
        // no text of its own, so there the selection alone decides.
        SelectSilently(index);
        if (style != TComboBoxStyle::DropDownList)
            SetTextSilently(text);
    }

    void BuildSimple()
    {
        auto* edit = new TComboEdit();
        edit->setParent(Container);
        Edit = edit;
        List = new QListWidget(Container);
        // The keyboard stays with the entry field, which passes the arrow keys on through
        // ArrowKey.
        List->setFocusPolicy(Qt::NoFocus);
        List->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int i = 0; i < Items.Count(); ++i)
            List->addItem(ToQString(Items.Strings(i)));
        Container->setFocusProxy(edit);
        edit->ArrowKey = [this](int key)
        {
            const int count = List->count();
            if (count == 0 || (key != Qt::Key_Up && key != Qt::Key_Down))
                return false;
            const int current = List->currentRow();
            int next = key == Qt::Key_Down ? current + 1 : current - 1;
            // With no current row either arrow goes to the first entry. Otherwise the step is
            // clamped: in a list of 5, Down on row 4 gives 5, cut back to 4. The row then stays
            // the same and no event follows, but the key still counts as used.
            if (current < 0)
                next = 0;
            next = std::clamp(next, 0, count - 1);
            List->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
            return true;
        };
        // textChanged also reports texts set by the list handler below, so choosing an entry fires
        // OnChange before OnItemFocus, or OnItemFocus alone if the field already had that text.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Changed(); });
        QObject::connect(List, &QListWidget::currentRowChanged, List,
                         [this](int row)
                         {
                             if (row < 0)
                                 return;
                             // Choosing an entry puts its text into the entry field.
                             Edit->setText(List->item(row)->text());
                             Focused(row);
                         });
        QObject::connect(List, &QListWidget::itemActivated, List,
                         [this](QListWidgetItem* item) { Selected(List->row(item)); });
        Edit->show();
        List->show();
    }

    void BuildDropDown(bool editable)
    {
        Combo = new QComboBox(Container);
        Combo->setEditable(editable);
        // Otherwise Enter in the entry field would add the typed text to the combo behind the back
        // of Items, and the indexes of the two would no longer match.
        Combo->setInsertPolicy(QComboBox::NoInsert);
        // Picks up a count that was set while the simple style had no combo to take it.
        Combo->setMaxVisibleItems(Owner.FDropDownCount);
        {
            const QSignalBlocker blocker(Combo);
            for (int i = 0; i < Items.Count(); ++i)
                Combo->addItem(ToQString(Items.Strings(i)));
            // Adding the first entry made it current. Build selects the wanted one afterwards.
            Combo->setCurrentIndex(-1);
        }
        Container->setFocusProxy(Combo);
        QObject::connect(Combo, &QComboBox::currentTextChanged, Combo, [this] { Changed(); });
        QObject::connect(Combo, &QComboBox::currentIndexChanged, Combo,
                         [this](int index)
                         {
                             // Qt also reports -1, when the selection is cleared; that is no entry
                             // to focus.
                             if (index >= 0)
                                 Focused(index);
                         });
        // activated comes from the user's choice, also when the entry chosen was already the
        // current one.
        QObject::connect(Combo, &QComboBox::activated, Combo,
                         [this](int index) { Selected(index); });
        Combo->show();
    }

    void Layout()
    {
        const QRect area = Container->rect();
        if (Combo)
            Combo->setGeometry(area);
        if (Edit && List)
        {
            // In an area 100 high with a field hint of 22, the field takes 0 to 21 and the list
            // starts at 24 with height 76. In an area 10 high the field gets all 10 and the list
            // height is 0, never negative.
            const int editHeight = std::min(area.height(), Edit->sizeHint().height());
            Edit->setGeometry(0, 0, area.width(), editHeight);
            // A small gap, as between the entry field and the list of a simple box.
            const int top = std::min(area.height(), editHeight + 2);
            List->setGeometry(0, top, area.width(), area.height() - top);
        }
    }

    void SelectSilently(int index)
    {
        if (List)
        {
            const QSignalBlocker blocker(List);
            // An index outside the list clears the selection and leaves the entry field as it is.
            if (index < 0 || index >= List->count())
            {
                List->clearSelection();
                List->setCurrentRow(-1);
                return;
            }
            List->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            // The field needs a blocker of its own, or its textChanged would fire OnChange.
            const QSignalBlocker editBlocker(Edit);
            Edit->setText(List->item(index)->text());
            return;
        }
        const QSignalBlocker blocker(Combo);
        Combo->setCurrentIndex(index < Combo->count() ? index : -1);
    }

    void SetTextSilently(const std::string& text)
    {
        if (Edit)
        {
            const QSignalBlocker blocker(Edit);
            Edit->setText(ToQString(text));
            return;
        }
        const QSignalBlocker blocker(Combo);
        if (Combo->isEditable())
            Combo->setEditText(ToQString(text));
        else
            Combo->setCurrentIndex(
                Combo->findText(ToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    void Changed()
    {
        if (Owner.OnChange)
            Guarded([this] { Owner.OnChange(&Owner); });
    }

    void Focused(int index)
    {
        if (Owner.OnItemFocus)
            Guarded([this, index] { Owner.OnItemFocus(&Owner, index); });
    }

    void Selected(int index)
    {
        if (index >= 0 && Owner.OnItemSelect)
            Guarded([this, index] { Owner.OnItemSelect(&Owner, index); });
    }

    TComboBox& Owner;
    // The master copy of the texts, which outlives a change of style; Build fills the new widgets
    // from it.
    TItemStrings Items;
    TComboBoxWidget* Container;
    // After Build either Combo is set, or Edit and List are. Being QPointers they turn null when
    // Build deletes the widgets, and the other methods tell the style by testing them.
    QPointer<QComboBox> Combo;
    QPointer<TComboEdit> Edit;
    QPointer<QListWidget> List;
    TItemFocusRequest Focus;
};

TComboBox::TComboBox(TComponent* AOwner) : TControl(AOwner, new TComboBoxWidget())
{
    auto* container = static_cast<TComboBoxWidget*>(Widget());
    FComboImpl = std::make_unique<TComboBoxImpl>(*this, container);
    // Must follow the creation of FComboImpl. Build has not run yet when SetWindowPos is called
    // below, which is one reason why Layout tests its pointers.
    container->Layout = [this] { FComboImpl->Layout(); };
    // SetColor also ends following the parent's color, so the box keeps the entry field color on
    // any parent.
    SetColor(clEntryField);
    SetTabStop(true);
    SetWindowPos(0, 0, 145, 22);
    FComboImpl->Build(FStyle);
}

TComboBox::~TComboBox()
{
    // The widget is deleted later, in TControl's destructor, when FComboImpl is already gone. A
    // resize in between must not call into it.
    static_cast<TComboBoxWidget*>(Widget())->Layout = nullptr;
}

TStrings& TComboBox::Items()
{
    return FComboImpl->Items;
}

bool TComboBox::GetSorted() const
{
    return FComboImpl->Items.GetSorted();
}

void TComboBox::SetSorted(bool value)
{
    FComboImpl->Items.SetSorted(value);
}

void TComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == FStyle)
        return;
    // Build uses the silent setters, so a change of style fires no OnChange or OnItemFocus.
    FStyle = value;
    FComboImpl->Build(value);
}

void TComboBox::SetDropDownCount(int value)
{
    FDropDownCount = std::max(1, value);
    if (FComboImpl->Combo)
        FComboImpl->Combo->setMaxVisibleItems(FDropDownCount);
}

std::string TComboBox::GetText() const
{
    if (FComboImpl->Edit)
        return FromQString(FComboImpl->Edit->text());
    if (FComboImpl->Combo)
        return FromQString(FComboImpl->Combo->currentText());
    return std::string();
}

void TComboBox::SetText(const std::string& value)
{
    // The widget is set silently and OnChange called once below; with its signal on, a changed
    // text would be reported twice.
    FComboImpl->SetTextSilently(value);
    // A text read from the form resource is no change.
    if (OnChange && !Loading())
        OnChange(this);
}

int TComboBox::GetItemIndex() const
{
    if (QListWidget* list = FComboImpl->List)
    {
        // The selection counts here, not the current row. The list is in single selection mode, so
        // the first entry is the only one.
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.first());
    }
    if (FComboImpl->Combo)
        return FComboImpl->Combo->currentIndex();
    return -1;
}

void TComboBox::SetItemIndex(int value)
{
    if (value < -1 || value >= Items().Count())
        value = -1;
    // Done before the request, so that an OnItemFocus handler reads the new index from
    // GetItemIndex.
    FComboImpl->SelectSilently(value);
    FComboImpl->Focus.Request(*this, value, OnItemFocus);
}

void TComboBox::BeginUpdate()
{
    FComboImpl->Items.BeginUpdate();
}

void TComboBox::EndUpdate()
{
    FComboImpl->Items.EndUpdate();
}

void TComboBox::SetupShow()
{
    TControl::SetupShow();
    // Takes the index as it is now, since inserts and deletions may have shifted it after
    // SetItemIndex.
    FComboImpl->Focus.Flush(*this, GetItemIndex(), OnItemFocus);
}

const TClassInfo& TComboBox::ClassInfo()
{
    // Built on the first call and shared afterwards. The selected index is not described, so it is
    // the text that stands for the selection; in a drop-down list that text can only select an
    // entry already in Items.
    static const TClassInfo info =
        TClassInfo::Describe<TComboBox>("TComboBox", &TControl::ClassInfo())
            .EnumProperty("Style", &TComboBox::GetStyle, &TComboBox::SetStyle,
                          {{"csDropDown", TComboBoxStyle::DropDown},
                           {"csSimple", TComboBoxStyle::Simple},
                           {"csDropDownList", TComboBoxStyle::DropDownList}})
            .CustomProperty(
                "Items",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                { StringsFromResource(static_cast<TComboBox*>(c)->Items(), v); },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return StringsToResource(static_cast<TComboBox*>(c)->Items()); })
            .Property("Sorted", &TComboBox::GetSorted, &TComboBox::SetSorted)
            .Property("DropDownCount", &TComboBox::GetDropDownCount, &TComboBox::SetDropDownCount)
            .Property("Text", &TComboBox::GetText, &TComboBox::SetText)
            .Event("OnChange", &TComboBox::OnChange)
            .Event("OnItemFocus", &TComboBox::OnItemFocus)
            .Event("OnItemSelect", &TComboBox::OnItemSelect);
    return info;
}
