/*
 * Checks how header fields and user fields become one list and how that list is written as text.
 * The fixtures build the input lists and packets, and Lines flattens a merged list into strings so
 * that its order is compared along with its content. The private tags left out in the first tests
 * are pinned down by the last one.
 */
#include "channels/FieldText.h"

#include "ChannelFixtures.h"
#include "record/Field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using channeltests::Fields;
using channeltests::HeaderPacket;

std::vector<std::string> Lines(const FieldList& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) {
        const Field& field = list.At(i);
        lines.push_back(field.GetTag().ToString() + "=" + std::string(field.View()));
    }
    return lines;
}

TEST(MergedFieldList, HeadersFirstThenUserFieldsMergedByTag)
{
    // FNAM is in both sources. The merged list keeps the header's position for it but takes the
    // user's value.
    const Packet packet = HeaderPacket({ { "PROD", "Ledgerline 5.5" }, { ";MTH", ";EMR" },
        { "FNAM", "header" }, { "_CAL", "5550100" }, { "rbtp", "1" }, { "MANU", "VRMT" } });
    const FieldList user
        = Fields({ { "LNAM", "Smith" }, { "FNAM", "John" }, { "EMAL", "j@x.example" } });

    EXPECT_EQ(Lines(channels::MergedFieldList(&packet, kSkipPrivate, user)),
        (std::vector<std::string> {
            "PROD=Ledgerline 5.5", "FNAM=John", "MANU=VRMT", "LNAM=Smith", "EMAL=j@x.example" }));
    // Printing reads every header; its own drawing leaves the private ones out.
    EXPECT_EQ(Lines(channels::MergedFieldList(&packet, 0, user)),
        (std::vector<std::string> { "PROD=Ledgerline 5.5", ";MTH=;EMR", "FNAM=John", "_CAL=5550100",
            "rbtp=1", "MANU=VRMT", "LNAM=Smith", "EMAL=j@x.example" }));
    // Without a packet the user's fields come through alone, in their own order.
    EXPECT_EQ(Lines(channels::MergedFieldList(nullptr, kSkipPrivate, user)),
        (std::vector<std::string> { "LNAM=Smith", "FNAM=John", "EMAL=j@x.example" }));
}

TEST(WriteFieldText, WritesTagsAndValuesByteForByte)
{
    FieldList list = Fields({ { "ADDR", "12 Elm St: Apt 4\nSpringfield" }, { ";MTH", ";EMR" },
        { "_CAL", "5550100" }, { "rbtp", "1" }, { "EMPT", "" } });
    // A short tag is stored padded with zero bytes; they go out as they are.
    list.SetString(FieldTag(std::string_view("AB")), "caf\xe9");

    // The text already in the string must survive, since the function appends.
    std::string out = "kept|";
    channels::WriteFieldText(out, '\n', true, list);
    // The s suffix keeps the zero bytes of the padded tag, where a plain literal would end at the
    // first one. The colon and the line break inside ADDR go out unescaped, and an empty value
    // still gets its line.
    EXPECT_EQ(out, "kept|ADDR:12 Elm St: Apt 4\nSpringfield\nEMPT:\nAB\0\0:caf\xe9\n"s);

    out.clear();
    channels::WriteFieldText(out, '\r', false, Fields({ { ";MTH", ";EMR" }, { "rbtp", "1" } }));
    // A carriage return as separator is followed by a line feed, while the other separators go out
    // alone. Passing false lets the private tags through.
    EXPECT_EQ(out, ";MTH:;EMR\r\nrbtp:1\r\n");

    out.clear();
    channels::WriteFieldText(out, '\t', true, Fields({ { "CITY", "Springfield" } }));
    EXPECT_EQ(out, "CITY:Springfield\t");
}

TEST(WriteFieldText, PrivateTagsAreThoseOfTheWizardAndLowerCase)
{
    struct Case {
        const char* tag;
        bool isPrivate;
    };
    // The backquote and the opening brace are the neighbours of a and z in ASCII, so they catch a
    // range check that is off by one.
    const Case cases[] = {
        { ";MTH", true },
        { "_CAL", true },
        { "rbtp", true },
        { "aXYZ", true },
        { "zzzz", true },
        { "FNAM", false },
        { "ZZZZ", false },
        { "1ABC", false },
        { "{ABC", false },
        { "`ABC", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(
            channels::IsPrivateTag(FieldTag(std::string_view(c.tag)).Bytes().data()), c.isPrivate);
    }
}

} // namespace
