#pragma once
// A shown form with a cool bar on it (and a plain control beside it), a small image list made
// here, and what the bar reported.

#include "ClassRegistry.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TImageList.h"
#include "TestSupport.h"
#include "coolbar2.h"

#include <memory>
#include <string>
#include <vector>

// Five 16 x 16 images of these colours; image 3 has no mask, the others show everywhere but
// at their lower-left pixel, where the mask lets the background through.
constexpr TColor ImageColors[] = {0xC00000, 0x00C000, 0x2020E0, 0xE0E020, 0x20E0E0};
constexpr int ImageSize = 16;

inline std::unique_ptr<TImageList> MakeImageList()
{
    auto list = std::make_unique<TImageList>(nullptr);
    for (int i = 0; i < 5; ++i)
    {
        TBitmap image(ImageSize, ImageSize);
        TBitmap mask(ImageSize, ImageSize, true);
        for (int y = 0; y < ImageSize; ++y)
            for (int x = 0; x < ImageSize; ++x)
            {
                const bool through = i != 3 && x == 0 && y == 0;
                image.SetPixel(x, y, through ? 0 : ImageColors[i]);
                mask.SetPixel(x, y, through ? 0xFFFFFF : 0);
            }
        list->Add(image, i == 3 ? nullptr : &mask);
    }
    return list;
}

// Records the sections it repaints.
class TTestCoolBar : public TCoolBar2
{
public:
    using TCoolBar2::TCoolBar2;
    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info =
            TClassInfo::Describe<TTestCoolBar>("TTestCoolBar", &TCoolBar2::ClassInfo());
        return info;
    }
    void InvalidateSection(THeaderSection* section) override
    {
        Repainted.push_back(section->GetText());
        TCoolBar2::InvalidateSection(section);
    }
    std::vector<std::string> Repainted;
};

struct TCoolBarFixture
{
    TForm Form{nullptr};
    TTestCoolBar* Bar = nullptr;
    TCustomControl* Beside = nullptr;
    std::unique_ptr<TImageList> Images = MakeImageList();
    std::vector<std::string> Events;

    // Sections of 60 pixels: A 0..60, B 62..122, C 124..184 (Spacing 1, one extra column).
    explicit TCoolBarFixture(int sections = 3, int width = 300)
    {
        Form.SetWindowPos(100, 100, width + 40, 140);
        Bar = new TTestCoolBar(&Form);
        Bar->SetParent(&Form);
        Bar->SetAlign(TAlign::None);
        Bar->SetWindowPos(10, 70, width, 50);
        Bar->SetColor(0x3050A0);
        Bar->SetPenColor(0x000000);
        Beside = new TCustomControl(&Form);
        Beside->SetParent(&Form);
        Beside->SetWindowPos(10, 10, width, 40);
        for (int i = 0; i < sections; ++i)
            Bar->GetSections()->Add()->SetText(std::string(1, static_cast<char>('A' + i)));
        Bar->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int)
        { Events.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x)); };
        Bar->OnSectionClick = [this](TObject*, THeaderSection* s)
        { Events.push_back("click " + s->GetText()); };
        Bar->OnSectionTrack = [this](TObject*, THeaderSection* s, int w, TSectionTrackState st)
        {
            Events.push_back("track " + s->GetText() + " " + std::to_string(w) + " " +
                             std::to_string(static_cast<int>(st)));
        };
        Form.Show();
        Settle();
        Bar->Repainted.clear();
    }

    void Settle()
    {
        Application->ProcessMessages();
        Bar->Update();
    }

    TColor Pixel(int x, int y) { return Bar->GetCanvas()->GetPixel(x, y); }
    TCoolSection2* Section(int i) { return Bar->GetSections()->GetItem(i); }
};
