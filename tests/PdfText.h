#pragma once
// Reading printed output back: page counts, the text of each page and where its words stand,
// through poppler's pdfinfo and pdftotext.

#include "CupsTestServer.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

struct TPdfWord
{
    int Page = 0; // from 1
    // In points from the page's top-left corner, as pdftotext gives them.
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::string Text;
};

struct TPdfPage
{
    double Width = 0;
    double Height = 0;
    std::vector<TPdfWord> Words;
};

// The number of pages, or -1 when the file is no PDF that poppler can read.
inline int PdfPageCount(const std::string& path)
{
    const std::string out = path + ".info";
    if (cups_test::RunProgram({"pdfinfo", path}, out) != 0)
        return -1;
    const std::string info = cups_test::ReadText(out);
    std::remove(out.c_str());
    std::smatch match;
    if (!std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")))
        return -1;
    return std::atoi(match[1].str().c_str());
}

// The text of one page (from 1), its lines as laid out on the page.
inline std::string PdfPageText(const std::string& path, int page)
{
    const std::string out = path + ".txt";
    const std::string number = std::to_string(page);
    if (cups_test::RunProgram({"pdftotext", "-layout", "-f", number, "-l", number, path, out}) != 0)
        return std::string();
    const std::string text = cups_test::ReadText(out);
    std::remove(out.c_str());
    return text;
}

// Every page with its words and their boxes.
inline std::vector<TPdfPage> PdfPages(const std::string& path)
{
    const std::string out = path + ".html";
    std::vector<TPdfPage> pages;
    if (cups_test::RunProgram({"pdftotext", "-bbox", path, out}) != 0)
        return pages;
    const std::string html = cups_test::ReadText(out);
    std::remove(out.c_str());
    const std::regex element("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
                             "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                             "yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), element);
         it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        if (m[1].matched)
        {
            pages.push_back(TPdfPage{std::stod(m[1].str()), std::stod(m[2].str()), {}});
            continue;
        }
        if (pages.empty())
            continue;
        std::string text = m[7].str();
        // pdftotext writes its XHTML with the five entities.
        for (const auto& [entity, plain] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                            {"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&quot;", "\""},
                                            {"&apos;", "'"}})
            for (size_t at = text.find(entity); at != std::string::npos;
                 at = text.find(entity, at + plain.size()))
                text.replace(at, entity.size(), plain);
        pages.back().Words.push_back(TPdfWord{static_cast<int>(pages.size()), std::stod(m[3].str()),
                                              std::stod(m[4].str()), std::stod(m[5].str()),
                                              std::stod(m[6].str()), text});
    }
    return pages;
}

// The lines of a page's text without their line ends; blank lines kept, the form feed that
// ends a page dropped.
inline std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text)
    {
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else if (c != '\f')
            line += c;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
