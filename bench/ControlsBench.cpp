// The multi-column list box under load, offscreen: 100,000 tab-separated items set through
// Items, and the repaint of a full list after a heading's edge has been dragged. Prints one
// line per figure (the median of the runs); these figures have no goal of their own.
//
// Usage: ControlsBench [--runs N]

#include "BenchSupport.h"
#include "CustomHeaderControl.h"
#include "MultiColumnListBox.h"
#include "TApplication.h"
#include "TForm.h"
#include "TStringList.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since)
{
    return std::chrono::duration<double>(TClock::now() - since).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Line(const char* label, double seconds)
{
    std::printf("%-68s %8.1f ms\n", label, seconds * 1000);
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = RunsOption(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    TApplication application;
    MultiColumnListBoxInitialization();

    TStringList items;
    for (int i = 0; i < 100000; ++i)
        items.Add("file" + std::to_string(i) + ".txt\t" + std::to_string(i * 37 % 100000) +
                  "\t2026-12-26 18:00");

    std::vector<double> fill, repaint;
    for (int run = 0; run < runs; ++run)
    {
        TForm form(nullptr);
        form.SetWindowPos(0, 0, 820, 940);
        auto* box = new TMultiColumnListBox(&form);
        box->SetParent(&form);
        box->SetWindowPos(10, 10, 800, 900);
        box->GetHeaderColumns()->Add()->SetText("Date");
        form.Show();
        application.ProcessMessages();

        TClock::time_point start = TClock::now();
        box->SetItems(items);
        application.ProcessMessages();
        box->List->Update();
        fill.push_back(Seconds(start));

        // What the end of a drag does: the section's new width, then the list laid out and
        // painted again, every visible row.
        start = TClock::now();
        box->GetHeaderColumns()->GetItem(0)->SetWidth(180 + run);
        box->HeaderOnSectionResize(box->Header, box->GetHeaderColumns()->GetItem(0));
        box->List->Update();
        repaint.push_back(Seconds(start));
    }
    std::printf("ControlsBench: the multi-column list box offscreen, %d run(s), medians\n", runs);
    Line("multi-column list: 100,000 tab-separated items set through Items, painted",
         Median(fill));
    Line("multi-column list: repaint of a full 800 x 900 list after a column drag", Median(repaint));
    return 0;
}
