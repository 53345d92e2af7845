/*
 * Checks the string list's comparison, sorting, duplicate handling, positional edits, line
 * splitting and update notices, and at the end the plain object list. Parameterised tests take
 * their rows from case tables and print them through the PrintTo overloads, while the others build
 * a fresh list, change it and compare the whole content through Entries. Two longer tests run a
 * simple standard-library model beside the list and require both to agree. Attached objects are
 * told apart by address alone, so they live in the test and the list must not delete them.
 */
#include "Exception.h"
#include "TList.h"
#include "TStringList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Takes the base class and reads only through Count and Strings, so comparing the result checks
// number, order and text of the entries in one step.
std::vector<std::string> Entries(const TStrings& list)
{
    std::vector<std::string> result;
    for (int i = 0; i < list.Count(); ++i)
        result.push_back(list.Strings(i));
    return result;
}

// Has no content because only its address matters: two markers differ just by where they are,
// which shows which of two equal texts an entry came from.
class TMarker : public TObject
{
};

} // namespace

struct CompareCase
{
    std::string Smaller;
    std::string Larger;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same
// namespace as CompareCase. Otherwise failure messages fall back to a generic print of the value.
void PrintTo(const CompareCase& c, std::ostream* out)
{
    *out << Escaped(c.Smaller) << " < " << Escaped(c.Larger);
}

class TStringListOrder : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(TStringListOrder, SortsTheFirstBeforeTheSecond)
{
    const CompareCase& c = GetParam();
    EXPECT_LT(TStringList::CompareStrings(c.Smaller, c.Larger), 0);
    // Checking the swapped call as well catches a comparison that answers negative whichever way
    // round the texts are given.
    EXPECT_GT(TStringList::CompareStrings(c.Larger, c.Smaller), 0);

    TStringList list;
    list.SetSorted(true);
    // The larger text goes in first, so the expected order can only come from sorting and not from
    // the order of adding.
    list.Add(c.Larger);
    list.Add(c.Smaller);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{c.Smaller, c.Larger}));
}

// The last pair gives its lengths explicitly because a string built from the bare literal would
// end at the zero byte. Both texts would then be "a" and compare equal.
INSTANTIATE_TEST_SUITE_P(
    ByteOrder, TStringListOrder,
    ::testing::Values(CompareCase{"ABC", "ABD"},
                      // Upper case letters come before all lower case ones.
                      CompareCase{"Zebra", "apple"},
                      // Bytes above 0x7F compare as unsigned, after ASCII.
                      CompareCase{"z", "\xC3\xA4"}, CompareCase{"\x7F", "\x80"},
                      // A text before a longer one that begins with it.
                      CompareCase{"FORM", "FORM."}, CompareCase{"", "a"},
                      CompareCase{std::string("a\0", 2), std::string("a\0b", 3)}));

TEST(TStringList, EqualTextsCompareEqual)
{
    EXPECT_EQ(TStringList::CompareStrings("Same", "Same"), 0);
    EXPECT_NE(TStringList::CompareStrings("Same", "same"), 0);
}

TEST(TStringList, UnsortedListKeepsAddingOrderAndDuplicates)
{
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("a"), 1);
    EXPECT_EQ(list.Add("b"), 2);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"b", "a", "b"}));
    // With "b" at 0 and 2 the first match is reported, and "B" is not found because the search
    // respects case.
    EXPECT_EQ(list.IndexOf("b"), 0);
    EXPECT_EQ(list.IndexOf("B"), -1);
}

TEST(TStringList, SortedListIgnoresDuplicatesByDefault)
{
    TStringList list;
    list.SetSorted(true);
    TMarker first;
    TMarker second;
    EXPECT_EQ(list.AddObject("Helv", &first), 0);
    // "Courier" sorts before "Helv" and takes index 0, which pushes "Helv" to 1. That is why the
    // repeated "Helv" below answers 1.
    EXPECT_EQ(list.Add("Courier"), 0);
    // The existing entry's index; the first object stays.
    EXPECT_EQ(list.AddObject("Helv", &second), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Objects(1), &first);
}

// An accepted duplicate goes behind its equals: the second "KEY" lands at 2 after "A" and the
// first "KEY", the third at 3, in front of "Z". Find must then answer the first of the run, index
// 1.
TEST(TStringList, SortedListAcceptingDuplicatesKeepsThemInAddingOrder)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    TMarker first;
    TMarker second;
    TMarker third;
    list.AddObject("KEY", &first);
    list.Add("A");
    list.AddObject("KEY", &second);
    list.Add("Z");
    list.AddObject("KEY", &third);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"A", "KEY", "KEY", "KEY", "Z"}));
    // Starts at a value no entry can have, so the check below passes only if Find really writes
    // the index.
    int index = -1;
    ASSERT_TRUE(list.Find("KEY", index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.Objects(1), &first);
    EXPECT_EQ(list.Objects(2), &second);
    EXPECT_EQ(list.Objects(3), &third);
}

TEST(TStringList, TextTakenOverIsAddedAsACopiedOneWouldBe)
{
    struct TCase
    {
        bool Sorted;
        TDuplicates Duplicates;
    };
    // The unsorted row also asks for duplicates to be ignored, yet all four texts are expected to
    // stay: the setting takes effect only while the list is sorted.
    const TCase cases[] = {{false, TDuplicates::dupIgnore},
                           {true, TDuplicates::dupIgnore},
                           {true, TDuplicates::dupAccept}};
    for (const TCase& c : cases)
    {
        TStringList copied;
        TStringList moved;
        for (TStringList* list : {&copied, &moved})
        {
            list->SetDuplicates(c.Duplicates);
            list->SetSorted(c.Sorted);
        }
        TObject objects[4];
        const char* const texts[] = {"b", "a", "b", "c"};
        for (int i = 0; i < 4; ++i)
        {
            const std::string text = texts[i];
            // A separate string is moved from because its content is unspecified afterwards, while
            // the other list still needs the text intact.
            std::string taken = text;
            EXPECT_EQ(moved.AddObject(std::move(taken), &objects[i]), copied.AddObject(text, &objects[i]))
                << c.Sorted << " " << i;
        }
        ASSERT_EQ(moved.Count(), copied.Count());
        for (int i = 0; i < moved.Count(); ++i)
        {
            EXPECT_EQ(moved.Strings(i), copied.Strings(i));
            EXPECT_EQ(moved.Objects(i), copied.Objects(i));
        }
        // Of "b", "a", "b", "c" only the sorted, ignoring list drops the second "b" and ends with
        // 3 entries. The other two settings keep 4.
        EXPECT_EQ(moved.Count(), c.Sorted && c.Duplicates == TDuplicates::dupIgnore ? 3 : 4);
    }
}

TEST(TStringList, SortedListRefusingDuplicatesRaisesListError)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupError);
    list.Add("x");
    EXPECT_THROW(list.Add("x"), EListError);
    EXPECT_EQ(list.Count(), 1);
}

// Index is the entry's position when Found is true, otherwise the position where the text would
// have to be inserted to keep the order.
struct FindCase
{
    std::string Text;
    bool Found;
    int Index;
};

void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << Escaped(c.Text);
}

class TStringListFind : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(TStringListFind, AnswersPresenceAndPlace)
{
    TStringList list;
    list.SetSorted(true);
    for (const char* text : {"B", "D", "F", "Fa"})
        list.Add(text);
    int index = -1;
    EXPECT_EQ(list.Find(GetParam().Text, index), GetParam().Found);
    EXPECT_EQ(index, GetParam().Index);
}

// Against "B", "D", "F", "Fa" the missing "C" belongs at 1, between "B" and "D". "Fb" and the
// lower case "b" sort behind everything, so their index is 4, equal to the count.
INSTANTIATE_TEST_SUITE_P(Cases, TStringListFind,
                         ::testing::Values(FindCase{"A", false, 0}, FindCase{"B", true, 0},
                                           FindCase{"C", false, 1}, FindCase{"F", true, 2},
                                           FindCase{"Fa", true, 3}, FindCase{"Fb", false, 4},
                                           FindCase{"b", false, 4}, FindCase{"", false, 0}));

// Sorting an already filled list drops nothing, even with the default duplicate setting: both "b"
// entries remain, in their adding order. From then on a call that would put a text at a chosen
// position raises, as it could break the order.
TEST(TStringList, SwitchingSortedOnSortsStablyAndRefusesPositionalChanges)
{
    TStringList list;
    TMarker first;
    TMarker second;
    list.AddObject("b", &first);
    list.Add("a");
    list.AddObject("b", &second);
    list.SetSorted(true);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_EQ(list.Objects(1), &first);
    EXPECT_EQ(list.Objects(2), &second);
    EXPECT_EQ(list.IndexOf("b"), 1);
    EXPECT_THROW(list.Insert(0, "c"), EListError);
    EXPECT_THROW(list.SetString(0, "c"), EListError);
}

TEST(TStringList, InsertDeleteAndReplaceOnAnUnsortedList)
{
    TStringList list;
    TMarker marker;
    list.Add("one");
    list.Add("three");
    list.InsertObject(1, "two", &marker);
    // Position 3 equals the count at this point, so inserting there is allowed and appends.
    list.Insert(3, "four");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"one", "two", "three", "four"}));
    // Replacing a text leaves the object attached to that entry in place, and after the deletion
    // below the object has moved with its text to index 0.
    list.SetString(1, "TWO");
    EXPECT_EQ(list.Strings(1), "TWO");
    EXPECT_EQ(list.Objects(1), &marker);
    list.Delete(0);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"TWO", "three", "four"}));
    EXPECT_EQ(list.IndexOfObject(&marker), 0);
    list.Exchange(0, 2);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"four", "three", "TWO"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Long runs of changes: replaced and deleted texts leave room behind that the list takes
// back from time to time, moving the texts that stay. Every entry must keep its own text and
// object through that, whatever its length (empty, with zero bytes, longer than a block).
TEST(TStringList, TextsSurviveLongRunsOfReplacementsAndDeletions)
{
    TStringList list;
    // The texts and objects vectors are the model: each change to the list is repeated on them at
    // the same index, so they say what the list must hold.
    std::vector<std::string> texts;
    // Sized once and never grown, so the addresses handed to the list stay valid for the whole
    // run.
    std::vector<TMarker> markers(64);
    std::vector<TMarker*> objects;
    unsigned seed = 7;
    // A fixed seed makes every run take the same steps, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the shift skips the lowest bits, which repeat with a
    // short period in such a generator.
    const auto random = [&seed](unsigned limit)
    {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % limit;
    };
    const auto textOfLength = [](size_t length, int step)
    {
        std::string text(length, static_cast<char>('a' + step % 26));
        if (length > 2)
            text[length / 2] = '\0';
        return text;
    };
    for (int step = 0; step < 6000; ++step)
    {
        // Every 500th step uses a text of 300000 bytes. Of the others about a third are empty and
        // the rest have 0 to 89 bytes.
        const size_t length = step % 500 == 0 ? 300000 : random(3) == 0 ? 0 : random(90);
        const std::string text = textOfLength(length, step);
        TMarker* const object = &markers[static_cast<size_t>(step) % markers.size()];
        // Below 40 entries the step always adds, so the list is never empty when an index is
        // drawn. Above that, adding, replacing and deleting each get about a third of the steps.
        if (texts.size() < 40 || random(3) == 0)
        {
            list.AddObject(text, object);
            texts.push_back(text);
            objects.push_back(object);
        }
        else if (random(2) == 0)
        {
            const int at = static_cast<int>(random(static_cast<unsigned>(texts.size())));
            list.SetString(at, text);
            texts[static_cast<size_t>(at)] = text;
        }
        else
        {
            const int at = static_cast<int>(random(static_cast<unsigned>(texts.size())));
            list.Delete(at);
            texts.erase(texts.begin() + at);
            objects.erase(objects.begin() + at);
        }
        // Comparing everything is costly, so it happens every 250 steps. The last multiple is
        // 5750, hence the extra check at the final step 5999.
        if (step % 250 == 0 || step == 5999)
        {
            ASSERT_EQ(Entries(list), texts) << "step " << step;
            for (size_t i = 0; i < objects.size(); ++i)
                ASSERT_EQ(list.Objects(static_cast<int>(i)), objects[i]) << "step " << step;
        }
    }
    list.Clear();
    list.Add("after");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"after"}));
}

// A sorted list filled mostly in order, as a loaded file fills it, with texts out of order,
// repeats at the end and in the middle: the same entries as sorted insertion one by one.
TEST(TStringList, SortedListFilledInOrderAndOutOfOrderAlike)
{
    const std::vector<std::string> added = {"A", "B", "B", "C", "Ca", "C", "", "Cb", "Cb",
                                            "D", "B", "E", "E", "Zz", "Z", "Zz"};
    for (const TDuplicates duplicates :
         {TDuplicates::dupAccept, TDuplicates::dupIgnore, TDuplicates::dupError})
    {
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(duplicates);
        std::vector<TMarker> markers(added.size());
        std::vector<std::pair<std::string, const TObject*>> expected;
        for (size_t i = 0; i < added.size(); ++i)
        {
            // Finds the first entry greater than the text, the place behind all its equals. With
            // "A", "B", "B", "C", "Ca" accepted so far, another "C" gets place 4. The string
            // comparison treats bytes as unsigned, like the order expected of the list.
            const auto place = std::upper_bound(
                expected.begin(), expected.end(), added[i],
                [](const std::string& text, const auto& entry) { return text < entry.first; });
            // An equal text can only stand directly before that place. The test for the beginning
            // must come first, since nothing precedes the first entry.
            const bool repeat = place != expected.begin() && place[-1].first == added[i];
            if (repeat && duplicates == TDuplicates::dupError)
            {
                EXPECT_THROW(list.AddObject(added[i].data(), added[i].size(), &markers[i]),
                             EListError);
                // The model stays unchanged after a refusal, so the later indexes and the final
                // count also show that the failed call left no entry behind.
                continue;
            }
            const int index = list.AddObject(added[i].data(), added[i].size(), &markers[i]);
            if (repeat && duplicates == TDuplicates::dupIgnore)
            {
                // Ignoring duplicates leaves at most one equal entry, the one just before place,
                // and its index must be returned. With "A", "B", "C", "Ca" a second "C" has place
                // 3 and answers 2.
                EXPECT_EQ(index, place - expected.begin() - 1) << added[i];
                continue;
            }
            EXPECT_EQ(index, place - expected.begin()) << added[i];
            // Must follow the index check, because inserting into the vector invalidates place.
            expected.insert(place, {added[i], &markers[i]});
        }
        ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
        for (int i = 0; i < list.Count(); ++i)
        {
            EXPECT_EQ(list.Strings(i), expected[static_cast<size_t>(i)].first);
            EXPECT_EQ(list.Objects(i), expected[static_cast<size_t>(i)].second);
        }
    }
}

// With one entry the valid index is 0, while Insert also accepts the count itself, so its first
// refused position is 2. The final count shows that no failed call changed the list.
TEST(TStringList, IndexOutsideTheListRaisesListError)
{
    TStringList list;
    list.Add("only");
    EXPECT_THROW(list.Strings(1), EListError);
    EXPECT_THROW(list.Strings(-1), EListError);
    EXPECT_THROW(list.Objects(1), EListError);
    EXPECT_THROW(list.SetObject(1, nullptr), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Insert(2, "x"), EListError);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    EXPECT_EQ(list.Count(), 1);
}

TEST(TStringList, AssignCopiesTextsWithTheirObjectsAndFollowsTheTargetsOrder)
{
    TStringList source;
    TMarker marker;
    source.AddObject("b", &marker);
    source.Add("a");
    source.Add("b");

    TStringList copy;
    copy.Add("old");
    copy.Assign(source);
    EXPECT_EQ(Entries(copy), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(copy.Objects(0), &marker);

    TStringList sorted;
    sorted.SetSorted(true);
    // The target keeps its own sorted state and default duplicate handling: "b" arrives with the
    // marker, "a" goes before it, and the second "b" is dropped. The marker therefore ends at
    // index 1.
    sorted.Assign(source);
    EXPECT_EQ(Entries(sorted), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sorted.Objects(1), &marker);
}

struct TextCase
{
    std::string Text;
    std::vector<std::string> Lines;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << Escaped(c.Text);
}

class TStringListSetText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TStringListSetText, SplitsAtEveryLineEndKind)
{
    TStringList list;
    // This entry must be gone afterwards, as setting the text replaces the content instead of
    // appending to it.
    list.Add("replaced");
    list.SetText(GetParam().Text);
    EXPECT_EQ(Entries(list), GetParam().Lines);
}

// A carriage return directly followed by a line feed counts as one end, any other as an end of its
// own. So "a\r\r\nb" has one empty line between "a" and "b", as does "a\n\rb". An end at the very
// end of the text adds no further entry, so "\n" gives a single empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TStringListSetText,
    ::testing::Values(TextCase{"", {}}, TextCase{"a", {"a"}},
                      TextCase{"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      TextCase{"a\r\n", {"a"}}, TextCase{"\n", {""}},
                      TextCase{"a\n\nb\n", {"a", "", "b"}}, TextCase{"a\r\r\nb", {"a", "", "b"}},
                      TextCase{"a\n\rb", {"a", "", "b"}}));

// The line feed after the last entry is what lets a list read back unchanged, since splitting adds
// no empty entry for it.
TEST(TStringList, TextEndsEveryEntryWithALineFeed)
{
    TStringList list;
    list.Add("a");
    list.Add("");
    list.Add("c");
    EXPECT_EQ(list.Text(), "a\n\nc\n");
    TStringList again;
    again.SetText(list.Text());
    EXPECT_EQ(Entries(again), Entries(list));
}

namespace
{
// Records each update notice in order instead of acting on it, so a test can compare the whole
// sequence.
class TCountingList : public TStringList
{
public:
    std::vector<bool> States;

protected:
    void SetUpdateState(bool updating) override { States.push_back(updating); }
};
} // namespace

TEST(TStringList, NestedUpdatesReportOnlyTheOutermostPair)
{
    TCountingList list;
    list.BeginUpdate();
    list.SetText("a\nb");
    // Both content changes, including assigning the list to itself, run inside the open update and
    // must add no notice of their own. Only the outer begin and end are recorded.
    list.Assign(list);
    list.EndUpdate();
    EXPECT_EQ(list.States, (std::vector<bool>{true, false}));
}

TEST(TList, KeepsNullEntriesAndFindsByIdentity)
{
    TList list;
    TMarker a;
    TMarker b;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(nullptr), 1);
    EXPECT_EQ(list.Add(&b), 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(1), nullptr);
    EXPECT_EQ(list.IndexOf(&b), 2);
    // A null pointer is an ordinary entry here: it is counted, can be searched for and holds its
    // place.
    EXPECT_EQ(list.IndexOf(nullptr), 1);
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.IndexOf(&a), -1);
    // Removing an absent item answers -1 instead of raising, unlike the bad indexes at the end.
    EXPECT_EQ(list.Remove(&a), -1);
    list.Insert(0, &a);
    // Before this line the list holds a, null, b, and replacing index 1 makes it a, b, b. The
    // count is still 3, so index 3 is the first one refused.
    list.SetItem(1, &b);
    EXPECT_EQ(list.Items(0), &a);
    EXPECT_EQ(list.Items(1), &b);
    EXPECT_THROW(list.Items(3), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
}
