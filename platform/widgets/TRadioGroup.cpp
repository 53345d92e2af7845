/*
 * Keeps a framed column of radio buttons in step with a string list. Edits to the list arrive at
 * TRadioGroupImpl through its view callbacks, which rebuild the buttons or relabel one in place.
 * Each button's id in the QButtonGroup is its index in the list, so the ticked entry is read
 * straight from the group and has no copy elsewhere. A user's click comes back through idClicked
 * and ends in Click(); a tick set from code does not raise that signal.
 */
#include "TRadioGroup.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"
#include "TItemStrings.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

struct TRadioGroupImpl : TItemStrings::TView
{
    explicit TRadioGroupImpl(TRadioGroup& owner) : Owner(owner), Items(*this) {}

    // The buttons are few: every change rebuilds them.
    void Rebuild()
    {
        // Read before the buttons go, as the tick lives only in them. It is kept by position, not
        // by text.
        const int checked = Owner.GetItemIndex();
        for (QAbstractButton* button : Group.buttons())
        {
            Group.removeButton(button);
            delete button;
        }
        auto* box = static_cast<QGroupBox*>(Owner.Widget());
        for (int i = 0; i < Items.Count(); ++i)
        {
            auto* button = new QRadioButton(ToQtMnemonic(Items.Strings(i)), box);
            // The id is given explicitly; left out, the group would hand out negative ids of its
            // own and GetItemIndex would no longer match the list.
            Group.addButton(button, i);
            box->layout()->addWidget(button);
        }
        // If index 2 was ticked and two entries remain, 2 < 2 fails and nothing is ticked.
        if (checked >= 0 && checked < Items.Count())
            Group.button(checked)->setChecked(true);
    }

    void ItemInserted(int, const std::string&) override { Rebuild(); }
    void ItemDeleted(int) override { Rebuild(); }
    void ItemChanged(int index, const std::string& text) override
    {
        // A new text moves no index, so the button and its tick can stay.
        if (QAbstractButton* button = Group.button(index))
            button->setText(ToQtMnemonic(text));
    }
    void ItemsCleared() override { Rebuild(); }

    TRadioGroup& Owner;
    TItemStrings Items;
    // Does not own the buttons: the group box is their parent.
    QButtonGroup Group;
};

TRadioGroup::TRadioGroup(TComponent* AOwner)
    : TControl(AOwner, new QGroupBox()), FGroupImpl(std::make_unique<TRadioGroupImpl>(*this))
{
    auto* box = static_cast<QGroupBox*>(Widget());
    // Must be there before the first entry is added, because Rebuild puts each button into this
    // layout.
    box->setLayout(new QVBoxLayout());
    FGroupImpl->Group.setExclusive(true);
    QObject::connect(&FGroupImpl->Group, &QButtonGroup::idClicked, box,
                     [this](int)
                     {
                         if (Application)
                             Application->SafeCall([this] { Click(); });
                         else
                             Click();
                     });
    SetWindowPos(0, 0, 185, 105);
}

// Defined here, where TRadioGroupImpl is complete; the unique_ptr needs that to delete it.
TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetCaption(const std::string& value)
{
    FCaption = value;
    static_cast<QGroupBox*>(Widget())->setTitle(ToQtMnemonic(value));
}

TStrings& TRadioGroup::Items()
{
    return FGroupImpl->Items;
}

int TRadioGroup::GetItemIndex() const
{
    return FGroupImpl->Group.checkedId();
}

void TRadioGroup::SetItemIndex(int value)
{
    QButtonGroup& group = FGroupImpl->Group;
    // An index without a button, such as -1 or one past the end, falls through and clears the
    // tick.
    if (QAbstractButton* button = group.button(value))
    {
        button->setChecked(true);
        return;
    }
    // None ticked: the group lets go of its exclusivity for a moment.
    if (QAbstractButton* current = group.checkedButton())
    {
        group.setExclusive(false);
        current->setChecked(false);
        group.setExclusive(true);
    }
}

const TClassInfo& TRadioGroup::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TRadioGroup>("TRadioGroup", &TControl::ClassInfo())
            .Property("Caption", &TRadioGroup::GetCaption, &TRadioGroup::SetCaption)
            .CustomProperty(
                "Items",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                { StringsFromResource(static_cast<TRadioGroup*>(c)->Items(), v); },
                [](TComponent* c) -> std::optional<TResourceValue>
                { return StringsToResource(static_cast<TRadioGroup*>(c)->Items()); })
            .Property("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex);
    return info;
}
