// The status file: whatever a load makes of the bytes, a save and a second load give back.
#include "FuzzEnvironment.h"

#include "record/Field.h"
#include "reminders/RegFile.h"

#include <string>

namespace {

std::string State(const RegFile& file)
{
    std::string out;
    auto add = [&](const FieldList& list) {
        for (int i = 0; i < list.Count(); ++i) {
            const FieldTag tag = list.At(i).GetTag();
            out.append(tag.Bytes().begin(), tag.Bytes().end());
            out += '=';
            out += list.At(i).View();
            out += '\n';
        }
    };
    add(file.GeneralFields());
    for (int i = 0; i < file.ProductCount(); ++i) {
        out += "--\n";
        add(file.Product(i));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::PrepareProcess(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = fuzzsupport::Folder() + "/data/Brevant.dat";
    RegFile first(path);
    // Damaged bytes may not parse; the round trip of what did is checked.
    static_cast<void>(first.Parse(data, size));
    const std::vector<std::uint8_t> saved = first.Serialize();
    // Past the limit a save leaves product groups out on purpose.
    if (saved.size() > RegFile::kKeepLimit)
        return 0;

    RegFile second(path);
    static_cast<void>(second.Parse(saved.data(), saved.size()));
    FUZZ_CHECK(State(second) == State(first));
    FUZZ_CHECK(second.LastProduct() == first.CurrentProduct());
    FUZZ_CHECK(second.Version() == RegFile::kVersion);
    return 0;
}
