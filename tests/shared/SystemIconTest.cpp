/*
 * Checks the icon control that shows a system pointer image chosen by a numeric ID: its starting
 * state, how its size follows the ID, loading and saving through a form resource, and drawing.
 * Expected sizes and pixels come from the system pointer routines themselves, so the tests do not
 * depend on particular image dimensions.
 */
#include "SystemIconUnit.h"

#include "ClassRegistry.h"
#include "FormResources.h"
#include "TForm.h"
#include "TPointers.h"

#include <gtest/gtest.h>

namespace
{
class TIconForm : public TForm
{
public:
    // The member initializer of Icon runs before this body, so the field is null when published
    // and is filled when a resource names a component "Icon".
    explicit TIconForm(TComponent* owner) : TForm(owner) { PublishField("Icon", Icon); }
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TIconForm>("TIconForm", &TForm::ClassInfo());
        return info;
    }
    TSystemIcon* Icon = nullptr;
};
} // namespace

TEST(TSystemIcon, StartsAsTheInformationSymbolAtItsSize)
{
    TSystemIcon icon(nullptr);
    int width = 0;
    int height = 0;
    GetSystemPointerSize(spInformation, width, height);
    EXPECT_EQ(icon.GetID(), 10);
    EXPECT_EQ(icon.GetName(), "SystemIcon");
    EXPECT_EQ(icon.GetWidth(), width);
    EXPECT_EQ(icon.GetHeight(), height);
    EXPECT_FALSE(icon.AcceptsChildren());
}

// A new ID replaces the width and height with those of its image. Setting the current ID again
// keeps a size chosen by hand, and 19 is refused without touching the old ID.
TEST(TSystemIcon, SizeFollowsTheImageOnlyWhenIDChanges)
{
    TSystemIcon icon(nullptr);
    icon.SetID(13);
    icon.SetWidth(46);
    icon.SetHeight(46);
    icon.SetID(13);
    EXPECT_EQ(icon.GetWidth(), 46) << "the same ID again changes nothing";
    icon.SetID(12);
    int width = 0;
    int height = 0;
    GetSystemPointerSize(spError, width, height);
    EXPECT_EQ(icon.GetWidth(), width);
    EXPECT_EQ(icon.GetHeight(), height);
    icon.SetID(19);
    EXPECT_EQ(icon.GetID(), 12) << "a value outside 0..18 keeps the old image";
}

// The icon starts with ID 10, so reading ID 13 resets the size. Width and Height must come after
// it in the text, or their 46 would be overwritten.
TEST(TSystemIcon, ResourceSizeAfterIDSurvives)
{
    RegisterClasses({&TIconForm::ClassInfo()});
    // Both calls come before the text is read, because it refers to TIconForm and TSystemIcon by
    // class name.
    SystemIconUnitInitialization();
    TIconForm form(nullptr);
    ReadFormResourceText(form,
                         "object IconForm: TIconForm\n"
                         "  object Icon: TSystemIcon\n"
                         "    Left = 14\n    Bottom = 24\n    ID = 13\n"
                         "    Width = 46\n    Height = 46\n"
                         "  end\nend\n",
                         "IconForm");
    ASSERT_NE(form.Icon, nullptr);
    EXPECT_EQ(form.Icon->GetID(), 13);
    EXPECT_EQ(form.Icon->GetWidth(), 46);
    EXPECT_EQ(form.Icon->GetHeight(), 46);

    // Written back, the size still follows the ID.
    TIconForm again(nullptr);
    ReadFormResourceText(again, WriteFormResource(form), "written");
    EXPECT_EQ(again.Icon->GetWidth(), 46);
}

TEST(TSystemIcon, DrawsTheImageInTheLowerLeftCornerOnItsBackground)
{
    TSystemIcon icon(nullptr);
    icon.SetID(13);
    icon.SetWidth(46);
    icon.SetHeight(46);
    icon.SetParentColor(false);
    icon.SetColor(0x102030);
    icon.Redraw(icon.ClientRect());

    int width = 0;
    int height = 0;
    GetSystemPointerSize(spWarning, width, height);
    // The reference has the size of the image alone, on the same background colour, so pixels with
    // equal coordinates can be compared directly. Row 0 is the bottom one.
    TCanvas reference(width, height);
    reference.FillRect(TRect{0, 0, width - 1, height - 1}, 0x102030);
    DrawSystemPointer(reference, spWarning, 0, 0);

    TCanvas* canvas = icon.GetCanvas();
    // Counting the differences gives one failure with a total, not one for each pixel.
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas->GetPixel(x, y) != reference.GetPixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(canvas->GetPixel(45, 45), 0x102030u) << "above the image: background";
    EXPECT_EQ(canvas->GetPixel(45, 0), 0x102030u) << "right of the image: background";
}
