// Phonebooks (TS 27.007 8.11-8.14): the SIM's ("SM"), the card's own
// ("ME") and the read-only emergency numbers ("EN"). Names travel in the
// +CSCS character set; on the SIM they take the space of an alpha
// identifier, so a UCS-2 name holds fewer characters than a GSM one.

#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

// Serves the phonebook commands: +CPBS stores a book name in the modem settings, and +CPBR and
// +CPBW read and write entries of the book that selected() finds for that name. Entry indices run
// from 1 to the book's capacity. Numbers are checked against the book's digit limit, while names
// are converted from the +CSCS character set and measured with alphaLength against nameBytes. A
// read-only book refuses writes, and every handler that uses the selected book first checks the
// SIM through needSimCme.
Phonebook* selected(Modem& m)
{
    return m.card().phonebook(m.settings().phonebook);
}

// Formats one +CPBR line: a leading '+' reports type 145 and anything else 129, and the stored
// name is converted to the +CSCS character set; e.g. index 2 with number "+123" and name "Home"
// gives +CPBR: 2,"+123",145,"Home".
std::string entryLine(Modem& m, int index, const Contact& contact)
{
    const bool international = !contact.number.empty() && contact.number.front() == '+';
    return "+CPBR: " + std::to_string(index) + "," + quoted(contact.number) + "," + (international ? "145" : "129")
        + "," + quoted(toTe(m.settings().charset, contact.name));
}

// The digits of a dial string as stored, or an error: 27 for a character a
// phonebook cannot hold, 26 for too many digits.
std::optional<int> checkNumber(const std::string& number, int maxDigits)
{
    // Counts every allowed character except a leading '+', so "+12p3" counts four, while a '+'
    // anywhere else fails as an invalid character. The result is empty when the number is
    // acceptable, so callers treat a present value as the error code.
    int digits = 0;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        const bool digit = (c >= '0' && c <= '9') || c == '*' || c == '#' || c == 'p' || c == 'P' || c == 'w'
            || c == 'W' || c == ',';
        if (c == '+' && i == 0)
            continue;
        if (!digit)
            return cme::InvalidDialChars;
        ++digits;
    }
    if (digits > maxDigits)
        return cme::DialStringTooLong;
    return std::nullopt;
}

// Reads +CPBR=<first>[,<last>]; last defaults to first, and both must lie in 1..capacity with last
// not below first. Empty slots are skipped: with entries 2 and 5, +CPBR=1,4 prints only entry 2,
// and a range holding no entries gives NotFound.
Final readEntries(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 2)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCme())
        return *error;
    Phonebook* book = selected(m);
    if (!book)
        return Final::cmeError(cme::NotAllowed);
    const auto first = intArg(*args, 0, 0, 99999);
    const auto last = hasArg(*args, 1) ? intArg(*args, 1, 0, 99999) : first;
    if (!first || !last)
        return Final::error();
    if (*first < 1 || *first > book->capacity || *last < *first || *last > book->capacity)
        return Final::cmeError(cme::InvalidIndex);
    bool any = false;
    // lower_bound starts at the first used index not below first, so the loop visits only used
    // slots, in index order.
    for (auto it = book->entries.lower_bound(static_cast<int>(*first));
         it != book->entries.end() && it->first <= *last; ++it) {
        ctx.info(entryLine(m, it->first, it->second));
        any = true;
    }
    return any ? Final::ok() : Final::cmeError(cme::NotFound);
}

// Writes +CPBW=[<index>][,<number>[,<type>[,<text>]]]; without an index the entry goes to the
// first free slot, and that index is reported as +CPBW: <index>. Every check runs before the entry
// is stored, so a failed write leaves the book unchanged.
Final writeEntry(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 4)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCme())
        return *error;
    Phonebook* book = selected(m);
    if (!book)
        return Final::cmeError(cme::NotAllowed);
    if (book->readOnly)
        return Final::cmeError(cme::NotAllowed);
    std::optional<long> index;
    if (hasArg(*args, 0)) {
        index = intArg(*args, 0, 0, 99999);
        if (!index)
            return Final::error();
        if (*index < 1 || *index > book->capacity)
            return Final::cmeError(cme::InvalidIndex);
    }
    std::string number = hasArg(*args, 1) ? (*args)[1].text : std::string();
    const std::string nameText = hasArg(*args, 3) ? (*args)[3].text : std::string();
    if (number.empty() && nameText.empty()) {
        // Only an index: the entry is deleted.
        if (!index)
            return Final::error();
        book->entries.erase(static_cast<int>(*index));
        return Final::ok();
    }
    const auto type = hasArg(*args, 2) ? intArg(*args, 2, 0, 255) : std::optional<long>(129);
    if (!type)
        return Final::error();
    if (const auto error = checkNumber(number, book->numberLength))
        return Final::cmeError(*error);
    // Type 145 adds a missing '+' only after the digit check, so that '+' is never counted.
    if (*type == 145 && !number.empty() && number.front() != '+')
        number = "+" + number;
    const auto name = fromTe(m.settings().charset, nameText);
    if (!name)
        return Final::cmeError(cme::InvalidTextChars);
    if (alphaLength(*name) > static_cast<std::size_t>(book->nameBytes))
        return Final::cmeError(cme::TextTooLong);
    const bool chosen = index.has_value();
    if (!chosen) {
        // A 0 from firstFree is taken to mean the book is full.
        index = book->firstFree();
        if (*index == 0)
            return Final::cmeError(cme::MemoryFull);
    }
    book->entries[static_cast<int>(*index)] = Contact{number, *name};
    if (!chosen)
        ctx.info("+CPBW: " + std::to_string(*index));
    return Final::ok();
}

}  // namespace

void registerPhonebook(Dispatcher& d)
{
    // The name is uppercased and must name a book the card has before the SIM is checked, so an
    // unknown name gives NotSupported even without a SIM.
    d.on("+CPBS", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->empty() || !(*args)[0].present)
            return Final::error();
        Modem& m = ctx.modem;
        const std::string name = upperText((*args)[0].text);
        if (!m.card().phonebook(name))
            return Final::cmeError(cme::NotSupported);
        if (const auto error = m.needSimCme())
            return *error;
        m.settings().phonebook = name;
        return Final::ok();
    });
    d.on("+CPBS", Form::Read, [](Context& ctx) {
        Modem& m = ctx.modem;
        if (const auto error = m.needSimCme())
            return *error;
        const Phonebook* book = selected(m);
        // Reports the selected book's name, its number of used entries and its capacity.
        ctx.info("+CPBS: " + quoted(book->name) + "," + std::to_string(book->entries.size()) + ","
                 + std::to_string(book->capacity));
        return Final::ok();
    });
    d.on("+CPBS", Form::Test, [](Context& ctx) {
        std::string list;
        for (const Phonebook& book : ctx.modem.card().phonebooks)
            list += (list.empty() ? "" : ",") + quoted(book.name);
        ctx.info("+CPBS: (" + list + ")");
        return Final::ok();
    });

    d.on("+CPBR", Form::Set, readEntries);
    d.on("+CPBR", Form::Test, [](Context& ctx) {
        Modem& m = ctx.modem;
        if (const auto error = m.needSimCme())
            return *error;
        const Phonebook* book = selected(m);
        // The test answer gives the index range, the digit limit and the name size in bytes.
        ctx.info("+CPBR: (1-" + std::to_string(book->capacity) + ")," + std::to_string(book->numberLength) + ","
                 + std::to_string(book->nameBytes));
        return Final::ok();
    });

    d.on("+CPBW", Form::Set, writeEntry);
    d.on("+CPBW", Form::Test, [](Context& ctx) {
        Modem& m = ctx.modem;
        if (const auto error = m.needSimCme())
            return *error;
        const Phonebook* book = selected(m);
        ctx.info("+CPBW: (1-" + std::to_string(book->capacity) + ")," + std::to_string(book->numberLength)
                 + ",(129,145)," + std::to_string(book->nameBytes));
        return Final::ok();
    });
}

}  // namespace virtualcard
