#pragma once
// The status bar: a row of text panels along the bottom of its parent's client area. A
// panel's new text is painted before the write returns.

#include "TControl.h"

#include <memory>
#include <string>
#include <vector>

class TStatusBar;

enum class TStatusPanelBevel
{
    None,
    Lowered,
    Raised
};

class TStatusPanel : public TObject
{
public:
    explicit TStatusPanel(TStatusBar& bar) : FBar(bar) {}

    const std::string& GetText() const { return FText; }
    void SetText(const std::string& value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TStatusPanelBevel GetBevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel value);

private:
    TStatusBar& FBar;
    std::string FText;
    int FWidth = 50;
    TAlignment FAlignment = TAlignment::LeftJustify;
    TStatusPanelBevel FBevel = TStatusPanelBevel::Lowered;
};

class TStatusBar : public TControl
{
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    static const class TClassInfo& ClassInfo();

    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    // Index outside 0..PanelCount-1: EListError.
    TStatusPanel* Panels(int index) const;
    TStatusPanel* AddPanel();
    void ClearPanels();

    // Pixels between two panels.
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int value);

    // Where panel i lies, in the bar's coordinates.
    TRect PanelRect(int index) const;

    // Paints the bar now.
    void Repaint();

private:
    friend class TStatusPanel;
    void PanelTextChanged(const TStatusPanel& panel);

    std::vector<std::unique_ptr<TStatusPanel>> FPanels;
    int FSpacing = 3;
};
