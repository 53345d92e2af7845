/*
 * Gives header tests a live control to act on and read back pixel by pixel. The constructor builds
 * the form, the header and its sections, then attaches handlers that turn section events into
 * lines of text in Events, and shows the form last. A test acts on Header, calls Settle so that
 * painting is done, and then compares Events or Pixel. Hex stands apart and touches none of this
 * state.
 */
#pragma once
// A shown form with one header on it, and what the header reported.

#include "CustomHeaderControl.h"
#include "TApplication.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TestSupport.h"

#include <string>
#include <vector>

// Bytes as the hexadecimal digits a form resource writes them in.
inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte such as 0xE9 held in a signed char would be negative, and
    // c >> 4 would index before the table.
    for (unsigned char c : bytes)
    {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

struct THeaderFixture
{
    TForm Form{nullptr};
    TCustomHeaderControl* Header = nullptr;
    std::vector<std::string> Events;

    // Sections of the given widths, texts "A", "B", ...
    explicit THeaderFixture(std::vector<int> widths = {100, 50, 80}, int width = 300,
                            int height = 30)
    {
        Form.SetWindowPos(100, 100, width + 140, height + 60);
        Header = new TCustomHeaderControl(&Form);
        Header->SetParent(&Form);
        Header->SetAlign(TAlign::None);
        Header->SetWindowPos(10, 20, width, height);
        for (size_t i = 0; i < widths.size(); ++i)
        {
            THeaderSection* section = Header->GetSections()->Add();
            section->SetText(std::string(1, static_cast<char>('A' + i)));
            section->SetWidth(widths[i]);
        }
        // The handlers capture this, so a fixture must stay where it was built and not be copied
        // or moved.
        Header->OnSectionClick = [this](TObject*, THeaderSection* s)
        { Events.push_back("click " + s->GetText()); };
        Header->OnSectionResize = [this](TObject*, THeaderSection* s)
        { Events.push_back("resize " + s->GetText() + " " + std::to_string(s->GetWidth())); };
        Header->OnSectionTrack = [this](TObject*, THeaderSection* s, int w, TSectionTrackState st)
        {
            Events.push_back("track " + s->GetText() + " " + std::to_string(w) + " " +
                             std::to_string(static_cast<int>(st)));
        };
        Form.Show();
        Settle();
    }

    // Every pending paint done.
    void Settle()
    {
        Application->ProcessMessages();
        Header->Update();
    }

    TColor Pixel(int x, int y) { return Header->GetCanvas()->GetPixel(x, y); }
    TCustomHeaderSection* Section(int i) { return Header->GetSections()->GetItem(i); }
};
