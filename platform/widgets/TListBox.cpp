/*
 * Puts a string list behind a Qt list widget. Items passes its changes by index to TListBoxImpl,
 * which repeats them on the widget's rows, so that row and list index agree. Qt's signals go the
 * other way and become OnItemFocus, OnItemSelect and clicks; insertions, deletions and selection
 * from code block them. In the owner-draw style a delegate paints rows on an off-screen canvas as
 * large as the viewport and copies them over. The program's coordinates start at the lower left
 * and Qt's at the upper left, hence the flips with height - 1 - y.
 */
#include "TListBox.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TCanvas.h"
#include "TItemStrings.h"

#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

#include <exception>

namespace
{
// The list widget: a scroll position asked for before the list was laid out is applied
// when it is shown.
class TListBoxWidget : public QListWidget
{
public:
    // Negative when nothing waits; SetTopIndex stores 0 or more.
    int PendingTopIndex = -1;

    // Runs from SetTopIndex and again on show. The layout comes first because it sets the scroll
    // bar's range, and a value outside that range would be cut off. The list scrolls by item, so a
    // value of 5 puts row 5 on top as far as the range allows.
    void ApplyTopIndex()
    {
        if (PendingTopIndex < 0 || !isVisible())
            return;
        doItemsLayout();
        verticalScrollBar()->setValue(PendingTopIndex);
        PendingTopIndex = -1;
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QListWidget::showEvent(event);
        ApplyTopIndex();
    }
};

// Hands drawing and row size of the owner-draw style to the impl. The methods are defined below
// TListBoxImpl because they need its complete type.
class TOwnerDrawDelegate : public QStyledItemDelegate
{
public:
    explicit TOwnerDrawDelegate(TListBoxImpl& impl) : FImpl(impl) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TListBoxImpl& FImpl;
};
} // namespace

struct TListBoxImpl : TItemStrings::TView
{
    // Items and Delegate get a reference to an object still under construction: their constructors
    // may store it but must not call through it.
    explicit TListBoxImpl(TListBox& owner, TListBoxWidget* list)
        : Owner(owner), Items(*this), List(list), Delegate(*this)
    {
    }

    void ItemInserted(int index, const std::string& text) override
    {
        FailureReported = false;
        // Silences the list widget, not its model, so the view still learns of the new row while
        // no handler hears of a change made by code.
        const QSignalBlocker blocker(List);
        List->insertItem(index, ToQString(text));
    }

    void ItemDeleted(int index) override
    {
        FailureReported = false;
        // When the current row goes, Qt makes a neighbour current; unblocked, that would fire
        // OnItemFocus for a row nobody chose.
        const QSignalBlocker blocker(List);
        const bool wasSelected = List->item(index) && List->item(index)->isSelected();
        // takeItem gives up ownership of the item, so it has to be deleted here. For an index
        // without a row it returns null, and the delete does nothing.
        delete List->takeItem(index);
        // Deleting the selected entry leaves none selected.
        if (wasSelected && !Owner.GetMultiSelect())
        {
            // Undoes the move to a neighbour: with a, b, c and b selected, deleting b leaves a and
            // c unselected, and GetItemIndex gives -1.
            List->clearSelection();
            List->setCurrentRow(-1);
        }
    }

    void ItemChanged(int index, const std::string& text) override
    {
        FailureReported = false;
        if (QListWidgetItem* item = List->item(index))
            item->setText(ToQString(text));
    }

    void ItemsCleared() override
    {
        FailureReported = false;
        const QSignalBlocker blocker(List);
        List->clear();
        // A focus request still waiting for the window would name an entry that is gone.
        Focus.Cancel();
    }

    void ItemsUpdating(bool updating) override { List->setUpdatesEnabled(!updating); }

    void PaintItem(QPainter* painter, const QStyleOptionViewItem& option, int row)
    {
        QWidget* viewport = List->viewport();
        if (!Canvas)
            Canvas = std::make_unique<TCanvas>();
        // The canvas covers the whole viewport, not one row, so an item's rectangle is the same on
        // the canvas as in the list.
        Canvas->SetSize(viewport->width(), viewport->height(), viewport->devicePixelRatioF());
        if (Canvas->Image()->isNull())
            return;
        const int height = viewport->height();
        const QRect area = option.rect;
        // Flips the rectangle to the lower-left origin, edges included: in a viewport 100 high, an
        // item on Qt rows 0 to 15 gets bottom 84 and top 99.
        const TRect rect{area.left(), height - 1 - area.bottom(), area.right(),
                         height - 1 - area.top()};
        // Font, clip and colours are set for each item, since the handler of the item before may
        // have changed them on the shared canvas.
        Canvas->SetFont(Owner.GetFont());
        Canvas->SetClipRect(rect);
        Canvas->GetPen().SetColor(Owner.GetPenColor());
        Canvas->GetBrush().SetColor(Owner.GetColor());
        TOwnerDrawState state = 0;
        if (option.state & QStyle::State_Selected)
            state |= odSelected;
        if (option.state & QStyle::State_HasFocus)
            state |= odFocused;
        // Nothing the program leaves unpainted shows what was there before.
        Canvas->FillRect(rect);
        // An exception must not travel through Qt's paint code. It is held until the item, however
        // far it was drawn, has been copied and the painter restored.
        std::exception_ptr failure;
        try
        {
            if (Owner.OnDrawItem)
                Owner.OnDrawItem(&Owner, row, rect, state);
            else
                DrawPlainItem(row, rect, state);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        painter->save();
        // The whole image is drawn at the origin, so the clip is what keeps other rows on the
        // canvas from covering the widget.
        painter->setClipRect(area);
        painter->drawImage(QPointF(0, 0), *Canvas->Image());
        painter->restore();
        // Reported after the paint (an error box must not open inside the toolkit's
        // paint), and once: closing the box repaints the item, which would fail and report
        // again without end. A change of the list by the program arms it again.
        if (failure && !FailureReported)
        {
            FailureReported = true;
            // With List as its context, the timer is dropped when the widget goes first.
            QTimer::singleShot(0, List,
                               [failure] { Guarded([&] { std::rethrow_exception(failure); }); });
        }
    }

    // Stands in for OnDrawItem when the owner-draw style is set without a handler.
    void DrawPlainItem(int row, const TRect& rect, TOwnerDrawState state)
    {
        if (state & odSelected)
        {
            Canvas->GetBrush().SetColor(clHighlight);
            Canvas->GetPen().SetColor(clHighlightText);
        }
        // PaintItem filled with the normal colour; a selected row needs a second fill in the
        // highlight colour.
        Canvas->FillRect(rect);
        Canvas->GetBrush().SetBackgroundMix(TBackgroundMix::Transparent);
        Canvas->TextOut(rect.Left + 1, rect.Bottom, Items.Strings(row));
        // Put back because the canvas is shared with the rows drawn later and with the program.
        Canvas->GetBrush().SetBackgroundMix(TBackgroundMix::Opaque);
    }

    TListBox& Owner;
    TItemStrings Items;
    TListBoxWidget* List;
    TOwnerDrawDelegate Delegate;
    std::unique_ptr<TCanvas> Canvas;
    TItemFocusRequest Focus;
    // True from a reported drawing failure until the next change of the items or Invalidate, so
    // that a failing handler does not report at each repaint.
    bool FailureReported = false;
};

void TOwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    FImpl.PaintItem(painter, option, index.row());
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), FImpl.Owner.GetItemHeight());
}

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner, new TListBoxWidget())
{
    auto* list = static_cast<TListBoxWidget*>(Widget());
    // Invalidate and the item methods use FListImpl without a test, so it is made before the
    // setters below run.
    FListImpl = std::make_unique<TListBoxImpl>(*this, list);
    // Clicks land on the viewport: the control's mouse events and virtuals see them too.
    AttachViewportFilter(this, list->viewport());
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetColor(clWindow);
    SetTabStop(true);
    SetWindowPos(0, 0, 100, 100);

    QObject::connect(list, &QListWidget::currentRowChanged, list,
                     [this](int row)
                     {
                         // Row -1 means that no row is current any more; that is no focus event.
                         if (row >= 0 && OnItemFocus)
                             Guarded([this, row] { OnItemFocus(this, row); });
                     });
    QObject::connect(list, &QListWidget::itemActivated, list,
                     [this, list](QListWidgetItem* item)
                     {
                         const int row = list->row(item);
                         if (row >= 0 && OnItemSelect)
                             Guarded([this, row] { OnItemSelect(this, row); });
                     });
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [this](QListWidgetItem*) { Guarded([this] { Click(); }); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [this](QListWidgetItem*)
                     {
                         if (OnDblClick)
                             Guarded([this] { OnDblClick(this); });
                     });
}

// Defined here, where TListBoxImpl is complete, as deleting it through the unique_ptr requires.
TListBox::~TListBox() = default;

void TListBox::Invalidate()
{
    FListImpl->FailureReported = false;
    TControl::Invalidate();
    // The rows are painted on the viewport, a widget of its own, so it needs its own update.
    static_cast<QListWidget*>(Widget())->viewport()->update();
}

TStrings& TListBox::Items()
{
    return FListImpl->Items;
}

bool TListBox::GetSorted() const
{
    return FListImpl->Items.GetSorted();
}

void TListBox::SetSorted(bool value)
{
    FListImpl->Items.SetSorted(value);
}

TDuplicates TListBox::GetDuplicates() const
{
    return FListImpl->Items.GetDuplicates();
}

void TListBox::SetDuplicates(TDuplicates value)
{
    FListImpl->Items.SetDuplicates(value);
}

int TListBox::GetItemIndex() const
{
    const QListWidget* list = FListImpl->List;
    // With several selectable the answer is the focused row. With one, the selection decides,
    // because Qt can have a current row that is not selected.
    if (FMultiSelect)
        return list->currentRow();
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TListBox::SetItemIndex(int value)
{
    QListWidget* list = FListImpl->List;
    // In a list of 3 entries, 3 and -2 both become -1, which clears the selection.
    if (value < -1 || value >= list->count())
        value = -1;
    {
        // Without the blocker OnItemFocus could fire twice, from currentRowChanged and from the
        // request below. The block ends before that request, so a handler finds the signals
        // working again.
        const QSignalBlocker blocker(list);
        if (value < 0)
        {
            list->clearSelection();
            list->setCurrentRow(-1);
        }
        else if (FMultiSelect)
            list->setCurrentRow(value, QItemSelectionModel::NoUpdate);
        else
            list->setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
    }
    // Fires now or waits for SetupShow, depending on whether the window exists.
    FListImpl->Focus.Request(*this, value, OnItemFocus);
}

int TListBox::GetTopIndex() const
{
    const TListBoxWidget* list = FListImpl->List;
    // A position still waiting for the list to be shown reads back as it was set.
    if (list->PendingTopIndex >= 0)
        return list->PendingTopIndex;
    return list->verticalScrollBar()->value();
}

void TListBox::SetTopIndex(int value)
{
    TListBoxWidget* list = FListImpl->List;
    list->PendingTopIndex = std::max(0, value);
    list->ApplyTopIndex();
}

void TListBox::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    ApplySelectionMode();
}

void TListBox::SetExtendedSelect(bool value)
{
    FExtendedSelect = value;
    ApplySelectionMode();
}

void TListBox::ApplySelectionMode()
{
    // Both setters come through here, so their order does not matter: ExtendedSelect alone leaves
    // single selection and takes effect once MultiSelect is set.
    QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection;
    if (FMultiSelect)
        mode = FExtendedSelect ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::MultiSelection;
    FListImpl->List->setSelectionMode(mode);
}

bool TListBox::GetSelected(int index) const
{
    const QListWidgetItem* item = FListImpl->List->item(index);
    if (!item)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return item->isSelected();
}

void TListBox::SetSelected(int index, bool value)
{
    QListWidgetItem* item = FListImpl->List->item(index);
    if (!item)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    const QSignalBlocker blocker(FListImpl->List);
    item->setSelected(value);
}

int TListBox::SelCount() const
{
    return static_cast<int>(FListImpl->List->selectedItems().size());
}

void TListBox::BeginUpdate()
{
    FListImpl->Items.BeginUpdate();
}

void TListBox::EndUpdate()
{
    FListImpl->Items.EndUpdate();
}

void TListBox::SetStyle(TListBoxStyle value)
{
    FStyle = value;
    QListWidget* list = FListImpl->List;
    // The view does not take ownership of a delegate; this one is a member of the impl.
    if (value == TListBoxStyle::OwnerDrawFixed)
        list->setItemDelegate(&FListImpl->Delegate);
    else
        list->setItemDelegate(new QStyledItemDelegate(list));
    // Row heights come from the delegate's sizeHint, so a new delegate needs a new layout.
    list->doItemsLayout();
}

int TListBox::GetItemHeight() const
{
    if (FStyle == TListBoxStyle::OwnerDrawFixed)
        return FItemHeight;
    // The standard style takes the height of the first row, or of a font line while the list is
    // empty.
    const QListWidget* list = FListImpl->List;
    if (list->count() > 0)
        return list->sizeHintForRow(0);
    return list->fontMetrics().height();
}

void TListBox::SetItemHeight(int value)
{
    // At least 1 pixel: 0 becomes 1. The value is kept under the standard style too and applies
    // once the style is owner-draw.
    FItemHeight = std::max(1, value);
    if (FStyle == TListBoxStyle::OwnerDrawFixed)
        FListImpl->List->doItemsLayout();
}

void TListBox::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value == TBorderStyle::None ? TBorderStyle::None : TBorderStyle::Single;
    FListImpl->List->setFrameShape(FBorderStyle == TBorderStyle::None ? QFrame::NoFrame
                                                                      : QFrame::StyledPanel);
}

TCanvas* TListBox::GetCanvas()
{
    if (!FListImpl->Canvas)
        FListImpl->Canvas = std::make_unique<TCanvas>();
    return FListImpl->Canvas.get();
}

TRect TListBox::ItemRect(int index) const
{
    QListWidget* list = FListImpl->List;
    QListWidgetItem* item = list->item(index);
    if (!item)
        return TRect{};
    const QRect area = list->visualItemRect(item);
    if (!area.isValid())
        return TRect{};
    const int height = list->viewport()->height();
    return TRect{area.left(), height - 1 - area.bottom(), area.right(), height - 1 - area.top()};
}

int TListBox::ItemAtPos(int x, int y) const
{
    QListWidget* list = FListImpl->List;
    // The reverse of the flip in ItemRect: y 0 in a viewport 100 high is Qt's row 99.
    const QPoint point(x, list->viewport()->height() - 1 - y);
    const QModelIndex index = list->indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void TListBox::SetupShow()
{
    TControl::SetupShow();
    // Passes the entry selected now, which may differ from the one the waiting request was made
    // for.
    FListImpl->Focus.Flush(*this, GetItemIndex(), OnItemFocus);
}

const TClassInfo& TListBox::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TListBox>("TListBox", &TControl::ClassInfo())
            .CustomProperty(
                "Items",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                { StringsFromResource(static_cast<TListBox*>(c)->Items(), v); },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return StringsToResource(static_cast<TListBox*>(c)->Items()); })
            .Property("Sorted", &TListBox::GetSorted, &TListBox::SetSorted)
            .EnumProperty("Duplicates", &TListBox::GetDuplicates, &TListBox::SetDuplicates,
                          {{"dupIgnore", TDuplicates::dupIgnore},
                           {"dupAccept", TDuplicates::dupAccept},
                           {"dupError", TDuplicates::dupError}})
            .Property("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect)
            .Property("ExtendedSelect", &TListBox::GetExtendedSelect, &TListBox::SetExtendedSelect)
            .EnumProperty("Style", &TListBox::GetStyle, &TListBox::SetStyle,
                          {{"lbStandard", TListBoxStyle::Standard},
                           {"lbOwnerDrawFixed", TListBoxStyle::OwnerDrawFixed}})
            .CustomProperty(
                "ItemHeight",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    int height = 0;
                    FromResource(v, height);
                    static_cast<TListBox*>(c)->SetItemHeight(height);
                },
                // The row height of the standard style follows the font: nothing to store.
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    auto* list = static_cast<TListBox*>(c);
                    if (list->FStyle != TListBoxStyle::OwnerDrawFixed)
                        return std::nullopt;
                    return ToResource(list->FItemHeight);
                })
            .EnumProperty("BorderStyle", &TListBox::GetBorderStyle, &TListBox::SetBorderStyle,
                          {{"bsNone", TBorderStyle::None}, {"bsSingle", TBorderStyle::Single}})
            .Event("OnItemFocus", &TListBox::OnItemFocus)
            .Event("OnItemSelect", &TListBox::OnItemSelect)
            .Event("OnDrawItem", &TListBox::OnDrawItem);
    return info;
}
