/*
 * Paints a header as a row of bevelled panels and sets up the classes behind it. Redraw walks the
 * sections from left to right, keeps the rectangle of the current one, and hands it either to the
 * owner's OnDrawSection or to DrawSection, which uses DrawBevel for the frame. Rectangles have
 * their origin at the bottom left and include their right and top edges, hence the - 1 terms. The
 * section classes named in the constructors must match the unchecked casts in the class
 * declarations.
 */
#include "CustomHeaderControl.h"

#include "ClassRegistry.h"
#include "TCanvas.h"

#include <algorithm>

namespace
{
constexpr TColor LightFrame = 0xFFFFFF;
constexpr TColor DarkFrame = 0x808080;
constexpr int TextMargin = 3;

// With the origin at the bottom, shrinking raises Bottom and lowers Top: {0, 0, 99, 21} by 1 gives
// {1, 1, 98, 20}.
TRect Shrunk(const TRect& rect, int by)
{
    return TRect{rect.Left + by, rect.Bottom + by, rect.Right - by, rect.Top - by};
}

// Rectangles that do not overlap give a Left above Right or a Bottom above Top; Redraw tests for
// that with IsEmpty.
TRect Intersection(const TRect& a, const TRect& b)
{
    return TRect{std::max(a.Left, b.Left), std::max(a.Bottom, b.Bottom), std::min(a.Right, b.Right),
                 std::min(a.Top, b.Top)};
}
} // namespace

TCustomHeaderSection::TCustomHeaderSection(TCollection* collection) : THeaderSection(collection)
{
}

TCustomHeaderSections::TCustomHeaderSections(TComponent* AOwner) : THeaderSections(AOwner)
{
    SetName("HeaderSections");
    // Add and GetItem cast to this class without a check, so the collection must create nothing
    // else.
    SetItemClass(&CollectionItemOf<TCustomHeaderSection>);
}

const TClassInfo& TCustomHeaderSections::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TCustomHeaderSections>(
        "TCustomHeaderSections", &THeaderSections::ClassInfo());
    return info;
}

TCustomHeaderControl::TCustomHeaderControl(TComponent* AOwner) : THeaderControl(AOwner)
{
    SetName("HeaderControl");
    SetSectionsClass(&HeaderSectionsOf<TCustomHeaderSections>);
    SetExtraColumn(0);
    SetSpacing(0);
    SetAcceptsChildren(true);
}

const TClassInfo& TCustomHeaderControl::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TCustomHeaderControl>("TCustomHeaderControl",
                                                   &THeaderControl::ClassInfo())
            .ObjectProperty("Sections", &TCustomHeaderControl::GetSections,
                            TCustomHeaderSections::ClassInfo());
    return info;
}

void TCustomHeaderControl::ReadSCUResource(const std::string& name, const void* data, size_t length)
{
    if (name != "rnHeaders")
    {
        THeaderControl::ReadSCUResource(name, data, length);
        return;
    }
    // Checked whole first: a damaged block leaves the sections as they are.
    const std::vector<THeaderSectionRecord> records = ReadHeaderSectionsBlock(data, length);
    THeaderSections* sections = GetSections();
    sections->WithinUpdate(
        [&]
        {
            sections->Clear();
            AddSectionRecords(records);
        });
}

void DrawBevel(TCanvas* Canvas, const TRect& Rect, int Width, bool Pressed)
{
    const TColor topLeft = Pressed ? DarkFrame : LightFrame;
    const TColor bottomRight = Pressed ? LightFrame : DarkFrame;
    const int L = Rect.Left;
    const int B = Rect.Bottom;
    const int R = Rect.Right;
    const int T = Rect.Top;
    TPen& pen = Canvas->GetPen();
    const TColor saved = pen.GetColor();
    // A width of 0 or less still gets a one-pixel frame.
    if (Width <= 1)
    {
        pen.SetColor(topLeft);
        Canvas->Line(L, T, R, T);
        pen.SetColor(bottomRight);
        Canvas->Line(L, B, R, B);
        pen.SetColor(topLeft);
        Canvas->Line(L, B, L, T);
        pen.SetColor(bottomRight);
        Canvas->Line(R, B, R, T);
    }
    else
    {
        // The outline itself covers a pixel, so a width of 3 reaches 2 pixels inwards: L, L + 1
        // and L + 2.
        const int w = Width - 1;
        pen.SetColor(topLeft);
        Canvas->Polygon({{L, B}, {L + w, B + w}, {L + w, T - w}, {R - w, T - w}, {R, T}, {L, T}});
        pen.SetColor(bottomRight);
        // Drawn second, this polygon wins the two corner diagonals it shares with the first.
        Canvas->Polygon({{L, B}, {L + w, B + w}, {R - w, B + w}, {R - w, T - w}, {R, T}, {R, B}});
    }
    pen.SetColor(saved);
}

void TCustomHeaderControl::Redraw(const TRect& rect)
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush().SetColor(GetColor());
    canvas->GetPen().SetColor(GetPenColor());
    const TRect client = ClientRect();
    THeaderSections* sections = ExistingSections();
    if (sections && sections->Count() == 0)
    {
        canvas->SetClipRect(client);
        DrawBevel(canvas, client, GetBevelWidth(), false);
        canvas->FillRect(Shrunk(client, GetBevelWidth()), GetColor());
    }
    else if (sections)
    {
        const int width = GetWidth();
        TRect running = client;
        for (int i = 0; i < sections->Count(); ++i)
        {
            // OnDrawSection may delete the section, so it is held through a watch and asked for
            // again after painting.
            TSectionWatch watch(this, sections->GetItem(i));
            THeaderSection* section = watch.Section();
            const bool last = i == sections->Count() - 1;
            // The last section stretches to the edge. In a header 250 wide with sections of 100
            // and 80 and no spacing, they cover 0 to 99 and 100 to 249.
            running.Right = last ? width - 1 : std::min(running.Left + section->GetWidth() - 1, width - 1);
            const bool pressed = section == GetPressedSection();
            const TRect area = Intersection(running, rect);
            if (!area.IsEmpty())
            {
                // The clip is limited to the part being repainted, but the painter gets the full
                // rectangle, so the text keeps its place.
                canvas->SetClipRect(area);
                if (section->GetStyle() == THeaderSectionStyle::OwnerDraw && OnDrawSection)
                    OnDrawSection(this, section, running, pressed);
                else
                    DrawSection(section, running, pressed);
                // A handler that took the sections away ends the painting.
                if (!watch.Section())
                    break;
            }
            running.Left += section->GetWidth();
            if (GetSpacing() > 0)
            {
                // The gap between two sections; the last one reaches the edge and has none.
                if (!last)
                {
                    // The clip may still fit the section just painted and would hide the gap. With
                    // a spacing of 4 after a section ending at 99, the fill covers 100 to 103 and
                    // the next section starts at 104.
                    canvas->SetClipRect(rect);
                    canvas->FillRect(TRect{running.Left, client.Bottom,
                                           running.Left + GetSpacing() - 1, client.Top},
                                     GetColor());
                }
                running.Left += GetSpacing();
            }
            if (running.Left > width)
                break;
        }
    }
    canvas->DeleteClipRegion();
}

void TCustomHeaderControl::DrawSection(THeaderSection* Section, const TRect& Rect, bool Pressed)
{
    TCanvas* canvas = GetCanvas();
    const std::string text = Section->GetText();
    int w = 0;
    int h = 0;
    canvas->TextExtent(text, w, h);
    int x = 0;
    switch (Section->GetAlignment())
    {
    case TAlignment::LeftJustify:
        x = Rect.Left + TextMargin;
        break;
    case TAlignment::RightJustify:
        x = Rect.Right - TextMargin - w;
        break;
    default:
        x = Rect.Left + (Rect.Right - Rect.Left - w) / 2;
        break;
    }
    // Text wider than the section keeps its beginning visible: 80 pixels right-justified in 0 to
    // 49 would start at -34 and is moved to 3.
    x = std::max(x, Rect.Left + TextMargin);
    int y = std::max(Rect.Bottom + (Rect.Top - Rect.Bottom - h) / 2, Rect.Bottom + TextMargin);
    // One pixel right and one down, as y grows upwards.
    if (Pressed)
    {
        ++x;
        --y;
    }
    canvas->GetPen().SetColor(GetPenColor());
    canvas->GetBrush().SetColor(GetColor());
    canvas->TextOut(x, y, text);
    // The text is cut out of the clip before the frame and background are painted, so the fill
    // cannot cover it.
    canvas->ExcludeClipRect(TRect{x, y, x + w - 1, y + h - 1});
    DrawBevel(canvas, Rect, GetBevelWidth(), Pressed);
    canvas->FillRect(Shrunk(Rect, GetBevelWidth()), GetColor());
}

void CustomHeaderControlInitialization()
{
    RegisterClasses({&TCustomHeaderControl::ClassInfo()});
    RegisterClassPropertyEditor(TCustomHeaderSections::ClassInfo(),
                                &MakeClassPropertyEditor<TCustomHeaderSectionsPropertyEditor>);
}
