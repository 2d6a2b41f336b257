/*
 * Pins down how the script reader takes numbers, words, tags, lines and markers from a text. The
 * reads share one stream position, so what one read leaves behind is what the next one gets, and
 * many tests check that remainder as closely as the value. A failed read sets the fail state,
 * after which later reads take nothing. The last part attaches an observer to a stream and checks
 * that its notes carry the right line and do not change what is read.
 */
#include "script/NimStrStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NumberCase {
    const char* text;
    std::int32_t value;
    bool ok;
    // Compared only when ok is true, because a failed stream gives no further word.
    const char* rest; // what the next word read gives
};

TEST(ScriptNumbers, ReadsEveryBaseAndStopsAtTheFirstForeignCharacter)
{
    // The prefix picks the base: "0x" is hexadecimal and a leading 0 is octal, so "010" is 8. In
    // "09" the 9 is no octal digit; the read ends with 0 and leaves "9" for the next one. A sign
    // may stand before the prefix, as in "-0x10".
    const NumberCase cases[] = {
        { "0x2000", 8192, true, "" },
        { "0x000", 0, true, "" },
        { "010", 8, true, "" },
        { "09", 0, true, "9" },
        { "640 x", 640, true, "x" },
        { "-5", -5, true, "" },
        { "+12", 12, true, "" },
        { "  \n\t 7 8", 7, true, "8" },
        { "0XfF", 255, true, "" },
        { "12abc", 12, true, "abc" },
        { "0", 0, true, "" },
        // Only 15 characters are taken; the rest is the next read.
        { "123456789012345678", 0, false, "" },
        { "-0x10", -16, true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NimStrStream in { std::string_view(c.text) };
        // No case expects -99, so a read that reports success without storing a value is caught.
        std::int32_t v = -99;
        bool ok = ReadInt(in, v);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            std::string word;
            // At the end of the text ReadWord leaves the word alone, so the empty string it starts
            // with means that nothing was left.
            ReadWord(in, word);
            EXPECT_EQ(word, c.rest);
        }
    }
}

TEST(ScriptNumbers, FifteenCharacterLimitLeavesTheRestInTheStream)
{
    NimStrStream in { std::string_view("1234567890123456") };
    std::int32_t v = 0;
    // Fifteen digits do not fit in 32 bits: the read fails, the sixteenth digit is left.
    EXPECT_FALSE(ReadInt(in, v));
    EXPECT_TRUE(in.fail());

    // The sign counts towards the fifteen characters, and the leading 0 makes the number octal.
    NimStrStream signedIn { std::string_view("-00000000000001234") };
    EXPECT_TRUE(ReadInt(signedIn, v));
    EXPECT_EQ(v, -1); // "-" and 14 octal digits: "-00000000000001"
    std::int32_t rest = 0;
    // What is left, "234", has no leading 0 any more and is read as decimal.
    EXPECT_TRUE(ReadInt(signedIn, rest));
    EXPECT_EQ(rest, 234);
}

TEST(ScriptNumbers, NoDigitFailsWithZeroAndPutsTheTextBack)
{
    // A sign or a "0x" without a digit after it is no number; "0xg" does not fall back to reading
    // its 0.
    for (const char* text : { "abc", "-x", "+", "0xg", ">PAGE" }) {
        SCOPED_TRACE(text);
        NimStrStream in { std::string_view(text) };
        std::int32_t v = 42;
        EXPECT_FALSE(ReadInt(in, v));
        // The output is set to 0 even on failure, unlike that of ReadWord below, so a caller
        // cannot keep a default in it.
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(in.fail());
        // A failed stream reads nothing more.
        std::string word = "unchanged";
        EXPECT_FALSE(ReadWord(in, word));
        EXPECT_EQ(word, "unchanged");
    }
}

TEST(ScriptNumbers, ReadIntRangeAndReadShortClamping)
{
    struct Case {
        const char* text;
        std::int16_t shortValue;
        bool shortOk;
    };
    // A value outside 16 bits is clamped to the nearer limit and still fails the stream, so the
    // number is usable but reading stops. "0xffff" is taken as 65535 and clamped to 32767; it does
    // not wrap to -1.
    const Case cases[] = {
        { "32767", 32767, true },
        { "32768", 32767, false },
        { "-32768", -32768, true },
        { "-40000", -32768, false },
        { "0x7fff", 32767, true },
        { "0xffff", 32767, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NimStrStream in { std::string_view(c.text) };
        std::int16_t v = 0;
        EXPECT_EQ(ReadShort(in, v), c.shortOk);
        EXPECT_EQ(v, c.shortValue);
        EXPECT_EQ(in.fail(), !c.shortOk);
    }

    NimStrStream big { std::string_view("2147483648") };
    std::int32_t v = 0;
    EXPECT_FALSE(ReadInt(big, v));
    EXPECT_TRUE(big.fail());
    // The smallest value has a magnitude one above the largest positive one. It is accepted, while
    // the same digits without the sign fail above.
    NimStrStream edge { std::string_view("-2147483648") };
    EXPECT_TRUE(ReadInt(edge, v));
    EXPECT_EQ(v, std::numeric_limits<std::int32_t>::min());
}

TEST(ScriptReader, ReadLineLimitCarriageReturnAndEnd)
{
    std::string line150(150, 'a');
    line150 += "\nnext";
    NimStrStream in { std::string_view(line150) };
    std::string out;
    // The limit counts a closing null, so 100 lets 99 characters through. The line feed has not
    // been reached then, and the other 51 characters come as the next line, without a failure.
    ASSERT_TRUE(ReadLine(in, out, 100));
    EXPECT_EQ(out.size(), 99u);
    EXPECT_FALSE(in.fail());
    // The rest of the long line is what the next marker search skips.
    ASSERT_TRUE(ReadLine(in, out, 100));
    EXPECT_EQ(out, std::string(51, 'a'));

    NimStrStream crlf { std::string_view("text\r\n\r\nlast") };
    ASSERT_TRUE(ReadLine(crlf, out, 100));
    EXPECT_EQ(out, "text");
    ASSERT_TRUE(ReadLine(crlf, out, 100));
    EXPECT_EQ(out, "");
    ASSERT_TRUE(ReadLine(crlf, out, 100));
    EXPECT_EQ(out, "last");
    // A last line without a line feed is still a good read and sets eof. The read after it fails
    // and empties the output, where ReadWord would leave it unchanged.
    EXPECT_TRUE(crlf.eof());
    EXPECT_FALSE(ReadLine(crlf, out, 100));
    EXPECT_EQ(out, "");

    NimStrStream exact { std::string_view("abc\nd") };
    ASSERT_TRUE(ReadLine(exact, out, 4)); // exactly limit-1 characters: the feed is still taken
    EXPECT_EQ(out, "abc");
    ASSERT_TRUE(ReadLine(exact, out, 4));
    EXPECT_EQ(out, "d");
}

TEST(ScriptReader, EmptyMarkConvention)
{
    // Exactly one underscore is the mark, with or without a carriage return behind it. Two
    // underscores are ordinary text, and an empty string is not the mark.
    EXPECT_TRUE(IsEmptyMark("_"));
    EXPECT_TRUE(IsEmptyMark("_\r"));
    EXPECT_FALSE(IsEmptyMark("__"));
    EXPECT_FALSE(IsEmptyMark(""));
    NimStrStream in { std::string_view("_\r\n__\n") };
    std::string out;
    ReadLine(in, out, 100);
    EXPECT_EQ(out, "_"); // the carriage return is already gone
    ReadLine(in, out, 100);
    EXPECT_EQ(out, "__");
}

TEST(ScriptReader, UnescapeHex)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // The two characters after "\x" or "\X" are taken together, even if the second is no
    // hexadecimal digit: "\x4g" gives the value 4 and the g is gone. With fewer than two
    // characters left the text stays as it is. A doubled backslash is no escape and stays doubled.
    const Case cases[] = {
        { "A\\x41\\x", "AA\\x" },
        { "\\x4g", std::string(1, '\x04') },
        { "\\X41\\\\n", "A\\\\n" },
        { "\\x4", "\\x4" },
        { "\\y41", "\\y41" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        // The text is changed in place and its new length is returned. The length matters because
        // an escape can put control characters into the text.
        EXPECT_EQ(UnescapeHex(text), c.out.size());
        EXPECT_EQ(text, c.out);
    }
}

TEST(ScriptReader, TrimTrailingKeepsTabs)
{
    // Spaces, carriage returns and line feeds are cut from the end until something else is met.
    // The tab stops the cut, so the space in front of it stays as well.
    std::string text = "value \t \r\n \r";
    TrimTrailing(text);
    EXPECT_EQ(text, "value \t");
}

TEST(ScriptReader, ReadTagTakesFourCharactersAsTheyStand)
{
    // An underscore and a space inside the tag count as characters of it; "_" does not mean an
    // empty tag here.
    NimStrStream in { std::string_view("_C L\n\n  rest") };
    std::string tag;
    ASSERT_TRUE(ReadTagText(in, tag));
    EXPECT_EQ(tag, "_C L");
    std::string word;
    ReadWord(in, word);
    EXPECT_EQ(word, "rest");

    // Two characters cannot fill a tag, so the read fails.
    NimStrStream shortIn { std::string_view("ab") };
    EXPECT_FALSE(ReadTagText(shortIn, tag));
    EXPECT_TRUE(shortIn.fail());
}

TEST(ScriptReader, WordsAreCutAtTheirBufferAndTheEndSetsEof)
{
    NimStrStream in { std::string_view("  abcdefgh next") };
    std::string word;
    // A size of 5 keeps four characters. The rest of the word, "efgh", is dropped and not left for
    // the next read.
    ASSERT_TRUE(ReadWord(in, word, 5));
    EXPECT_EQ(word, "abcd");
    ASSERT_TRUE(ReadWord(in, word));
    EXPECT_EQ(word, "next");
    // Reaching the end while reading a word sets eof but is no failure; the read after it fails
    // and leaves the word unchanged.
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(ReadWord(in, word));
    EXPECT_EQ(word, "next");
}

TEST(ScriptReader, MarkerSearchStopsAfterAThousandCharacters)
{
    // The search takes the ">" itself, so the next word read is the keyword without its marker.
    std::string text = ">CMNT" + std::string(10, ' ') + ">KEY";
    NimStrStream first { std::string_view(text) };
    SkipToMarker(first);
    std::string word;
    ReadWord(first, word);
    EXPECT_EQ(word, "CMNT"); // the marker is the first character

    // After 1000 characters without a marker the search gives up where it stands, and the stream
    // stays good. The next word is then read as if a marker had come before it.
    std::string commentary(1000, 'c');
    std::string longText = commentary + "WORD >KEY";
    NimStrStream far { std::string_view(longText) };
    SkipToMarker(far);
    EXPECT_EQ(far.position(), 1000u);
    ReadWord(far, word);
    EXPECT_EQ(word, "WORD");

    // Here the marker is the thousandth character, the last place where it is still found.
    std::string within = std::string(999, 'c') + ">KEY";
    NimStrStream near { std::string_view(within) };
    SkipToMarker(near);
    ReadWord(near, word);
    EXPECT_EQ(word, "KEY");

    NimStrStream empty { std::string_view("") };
    SkipToMarker(empty);
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.fail());
}

TEST(ScriptReader, PeekAndFindStringIndex)
{
    NimStrStream in { std::string_view("x") };
    EXPECT_EQ(in.Peek(), 'x');
    in.Get();
    // The end has a value of its own, and looking at it is not a read.
    EXPECT_EQ(in.Peek(), NimStrStream::kEnd);

    const char* table[] = { "LIST", "FONT", "list", "FONT" };
    // The first of two equal entries wins, and upper and lower case differ.
    EXPECT_EQ(FindStringIndex("FONT", table), 1);
    EXPECT_EQ(FindStringIndex("list", table), 2);
    EXPECT_EQ(FindStringIndex("Font", table), -1);
}

TEST(ScriptReader, OwningStreamSurvivesAMove)
{
    // A text this short can sit inside the string object itself, so a view into the old stream
    // would not survive the move. The reads must work from the text that b now holds.
    NimStrStream a = NimStrStream::Owning("word 12");
    NimStrStream b = std::move(a);
    std::string word;
    std::int32_t v = 0;
    ASSERT_TRUE(ReadWord(b, word));
    ASSERT_TRUE(ReadInt(b, v));
    EXPECT_EQ(word, "word");
    EXPECT_EQ(v, 12);
}

} // namespace

namespace {

// What the reader tells a checker, by kind and line.
struct Recorder : NimStrStream::Observer {
    std::vector<std::pair<NimStrStream::Note, std::size_t>> notes;
    // Has to be set before the first read, as Noted asks it for the line. The recorder does not
    // own it.
    NimStrStream* in = nullptr;
    void Noted(NimStrStream::Note note, std::size_t position, int) override
    {
        notes.emplace_back(note, in->LineAt(position));
    }
};

// Everything the reads below give, so that a stream with and one without an observer can be
// compared.
std::string ReadAll(NimStrStream& in)
{
    // The reads go on after a failure. A failed one leaves its word as it was, so the old word
    // shows up again in the result, and the position with "F" tells where the stream stopped.
    std::string out;
    std::string word;
    std::int32_t number = 0;
    std::int16_t small = 0;
    ReadWord(in, word, 6);
    out += word + "|";
    ReadShort(in, small);
    out += std::to_string(small) + "|";
    ReadTagText(in, word);
    out += word + "|";
    ReadTagText(in, word);
    out += word + "|";
    ReadLine(in, word, 5);
    out += word + "|";
    ReadInt(in, number);
    out += std::to_string(number) + "|" + std::to_string(in.position()) + (in.fail() ? "F" : "");
    return out;
}

} // namespace

TEST(ScriptReader, LinesAndNotesOfAReadLeaveWhatIsReadAsItWas)
{
    const std::string text = "overlongword\n40000\r\nAB\nCDEFGH line that is long\nx";
    NimStrStream plain { std::string_view(text) };
    NimStrStream watched { std::string_view(text) };
    Recorder recorder;
    // Both links are needed: the recorder asks the stream for lines, and the stream reports to the
    // recorder.
    recorder.in = &watched;
    watched.SetObserver(&recorder);
    EXPECT_EQ(ReadAll(watched), ReadAll(plain));

    using Note = NimStrStream::Note;
    const std::vector<std::pair<Note, std::size_t>> expected = {
        { Note::TextCut, 1 },
        { Note::NumberClamped, 2 },
    };
    // The clamped number fails the stream, so nothing after it is read or noted.
    EXPECT_EQ(recorder.notes, expected);

    NimStrStream tags { std::string_view("AB\nC EFGHI x") };
    Recorder tagNotes;
    tagNotes.in = &tags;
    tags.SetObserver(&tagNotes);
    std::string tag;
    ReadTagText(tags, tag);
    ReadTagText(tags, tag);
    std::int32_t n = 0;
    ReadInt(tags, n);
    // The stream has failed by now, so this read adds no second note.
    ReadInt(tags, n);
    const std::vector<std::pair<Note, std::size_t>> tagExpected = {
        { Note::TagShort, 1 },
        { Note::TagLong, 2 },
        { Note::NumberUnreadable, 2 },
    };
    EXPECT_EQ(tagNotes.notes, tagExpected);

    NimStrStream lines { std::string_view("a\nb\r\n\n>KEY") };
    EXPECT_EQ(lines.LineAt(0), 1u);
    EXPECT_EQ(lines.LineAt(2), 2u);
    EXPECT_EQ(lines.LineAt(6), 4u);
    EXPECT_EQ(lines.LineAt(1), 1u); // asking about an earlier place counts again
    EXPECT_EQ(lines.LineAt(100), 4u);
}
