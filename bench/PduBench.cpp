// Decoding and encoding throughput of our PDU codec against Gammu's, on the
// same messages in one run. Both sides do the same work: decoding ends with
// the readable text (Gammu always makes its UCS-2 text), encoding starts
// from it (Gammu from its UCS-2 string, we from UTF-8).
//
// Run by hand: build-*/bench/pdu_bench

#include "device/pdu/Pdu.h"
#include "device/pdu/Segmenter.h"

#include "GammuBridge.h"

#include <benchmark/benchmark.h>
#include <gammu.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct Sample {
    pdu::Sms message;
    std::string text;
    std::vector<std::uint8_t> pdu;
};

// The mix a card's message store holds: short and full texts, accents,
// Chinese, parts of long messages, a flash message, delivers and submits.
std::vector<Sample> makeSamples()
{
    std::vector<pdu::Sms> messages;
    auto add = [&](pdu::MessageType type, const char* number, const std::string& text) {
        pdu::Sms s;
        s.type = type;
        s.serviceCentre = pdu::Address::fromText("+491722270333");
        s.address = pdu::Address::fromText(number);
        s.serviceCentreTime = {2024, 2, 29, 23, 59, 58, 0};
        if (type == pdu::MessageType::Submit)
            s.validity = pdu::Validity::relativeMinutes(24 * 60);
        s.setText(text);
        messages.push_back(s);
        return &messages.back();
    };
    add(pdu::MessageType::Deliver, "+4917212345", "See you at 8, bring the {keys} and 5\u20AC");
    add(pdu::MessageType::Deliver, "+33612345678", "Gr\u00FC\u00DFe aus M\u00FCnchen! \u00C7a va? \u00BFQu\u00E9 tal?");
    add(pdu::MessageType::Deliver, "+8613912345678", "\u4F60\u597D\uFF0C\u4E16\u754C\uFF01\u77ED\u4FE1\u6D4B\u8BD5");
    add(pdu::MessageType::Submit, "+4917212345", repeat("0123456789", 16));
    add(pdu::MessageType::Submit, "+8613912345678", repeat("\u4E2D", 70));
    add(pdu::MessageType::Deliver, "Datacard", "Flash: balance low")->coding.messageClass = 0;
    pdu::Sms longOne = messages.front();
    longOne.setText(repeat("The quick brown fox jumps over the lazy dog. ", 9));
    for (const pdu::Sms& part : pdu::segment(longOne, 0x42).parts)
        messages.push_back(part);

    std::vector<Sample> samples;
    for (const pdu::Sms& m : messages)
        samples.push_back({m, m.text(), pdu::encode(m).bytes});
    return samples;
}

const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all = makeSamples();
    return all;
}

std::size_t totalBytes()
{
    std::size_t n = 0;
    for (const Sample& s : samples())
        n += s.pdu.size();
    return n;
}

void BM_DecodeOurs(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Sample& s : samples()) {
            const pdu::Decoded d = pdu::decode(s.pdu);
            std::string text = d.sms.text();
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(totalBytes()));
}

void BM_DecodeGammu(benchmark::State& state)
{
    auto sms = std::make_unique<GSM_SMSMessage>();
    // Only a run where Gammu reads every message measures decoding.
    for (const Sample& s : samples()) {
        GSM_SetDefaultSMSData(sms.get());
        size_t end = 0;
        if (GSM_DecodePDUFrame(nullptr, sms.get(), s.pdu.data(), s.pdu.size(), &end, TRUE) != ERR_NONE) {
            state.SkipWithError("Gammu refuses a sample");
            return;
        }
    }
    for (auto _ : state) {
        for (const Sample& s : samples()) {
            GSM_SetDefaultSMSData(sms.get());
            size_t end = 0;
            GSM_DecodePDUFrame(nullptr, sms.get(), s.pdu.data(), s.pdu.size(), &end, TRUE);
            benchmark::DoNotOptimize(sms->Text[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(totalBytes()));
}

void BM_EncodeOurs(benchmark::State& state)
{
    std::vector<pdu::Sms> messages;
    for (const Sample& s : samples())
        messages.push_back(s.message);
    for (auto _ : state) {
        for (std::size_t i = 0; i < messages.size(); ++i) {
            messages[i].setText(samples()[i].text);
            const pdu::Encoded e = pdu::encode(messages[i]);
            benchmark::DoNotOptimize(e.bytes.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples().size()));
}

void BM_EncodeGammu(benchmark::State& state)
{
    // Gammu's messages are filled once from its own decoder, the way its
    // callers hold them.
    std::vector<std::unique_ptr<GSM_SMSMessage>> messages;
    for (const Sample& s : samples()) {
        auto sms = std::make_unique<GSM_SMSMessage>();
        GSM_SetDefaultSMSData(sms.get());
        size_t end = 0;
        GSM_DecodePDUFrame(nullptr, sms.get(), s.pdu.data(), s.pdu.size(), &end, TRUE);
        messages.push_back(std::move(sms));
    }
    unsigned char frame[1000];
    for (std::size_t i = 0; i < messages.size(); ++i) {
        int length = 0;
        const bool submit = messages[i]->PDU == SMS_Submit;
        GSM_EncodeSMSFrame(nullptr, messages[i].get(), frame, submit ? PHONE_SMSSubmit : PHONE_SMSDeliver,
                           &length, TRUE);
        const pdu::Decoded d = pdu::decode(gammu_bridge::layOutFrame(frame, length, submit));
        if (!d.ok() || d.sms.text() != samples()[i].text) {
            state.SkipWithError("Gammu's encoding does not carry a sample");
            return;
        }
    }
    for (auto _ : state) {
        for (const auto& sms : messages) {
            int length = 0;
            const bool submit = sms->PDU == SMS_Submit;
            GSM_EncodeSMSFrame(nullptr, sms.get(), frame, submit ? PHONE_SMSSubmit : PHONE_SMSDeliver, &length,
                               TRUE);
            const std::vector<std::uint8_t> pdu = gammu_bridge::layOutFrame(frame, length, submit);
            benchmark::DoNotOptimize(pdu.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples().size()));
}

}  // namespace

BENCHMARK(BM_DecodeOurs);
BENCHMARK(BM_DecodeGammu);
BENCHMARK(BM_EncodeOurs);
BENCHMARK(BM_EncodeGammu);

BENCHMARK_MAIN();
