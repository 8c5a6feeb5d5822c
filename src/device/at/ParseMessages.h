#pragma once

// Parsers of the short-message answers in PDU mode (TS 27.005): storages,
// listing and reading, the new-message codes. PDUs stay hex strings here;
// device/pdu decodes them. Pure; outputs written only on success.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace at {

struct StorageUse {
    std::string name;      // "SM", "ME", ... (empty in the set form)
    int used = 0;
    int total = 0;
    bool operator==(const StorageUse&) const = default;
};

// +CPMS: <mem1>,<used1>,<total1>,<mem2>,...   (the "?" form, 1 to 3 storages)
bool parseCpmsQuery(std::string_view line, std::vector<StorageUse>& out);
// +CPMS: <used1>,<total1>,<used2>,...   (the answer to the "=" form)
bool parseCpmsSet(std::string_view line, std::vector<StorageUse>& out);
// +CPMS: (<mem1 list>),(<mem2 list>),(<mem3 list>)
struct CpmsSupport {
    std::vector<std::string> mem1, mem2, mem3;
    bool operator==(const CpmsSupport&) const = default;
};
bool parseCpmsTest(std::string_view line, CpmsSupport& out);

// +CMGL: <index>,<stat>,[<alpha>],<length> followed by the PDU line
struct ListedMessage {
    int index = 0;
    int stat = 0;          // 0 unread, 1 read, 2 unsent, 3 sent
    std::string alpha;
    int length = 0;        // TPDU octets
    std::string pdu;       // hex, service-centre address included
    bool operator==(const ListedMessage&) const = default;
};
// The lines as AtCommand::pduLines gives them; no messages is a success.
bool parseCmgl(std::span<const std::string> lines, std::vector<ListedMessage>& out);

// +CMGR: <stat>,[<alpha>],<length> followed by the PDU line
struct ReadMessage {
    int stat = 0;
    std::string alpha;
    int length = 0;
    std::string pdu;
    bool operator==(const ReadMessage&) const = default;
};
bool parseCmgr(std::span<const std::string> lines, ReadMessage& out);

// +CMTI: <mem>,<index>   (also +CDSI:)
struct MessageIndex {
    std::string mem;
    int index = 0;
    bool operator==(const MessageIndex&) const = default;
};
bool parseCmti(std::string_view line, MessageIndex& out);

// +CMT: [<alpha>],<length> with its PDU line; +CDS: <length> with its PDU.
struct PushedMessage {
    std::string alpha;
    int length = 0;
    std::string pdu;
    bool operator==(const PushedMessage&) const = default;
};
bool parseCmt(std::string_view line, std::string_view pdu, PushedMessage& out);
bool parseCds(std::string_view line, std::string_view pdu, PushedMessage& out);

// +CMGS: <mr>  /  +CMGW: <index>
bool parseCmgs(std::string_view line, int& messageReference);
bool parseCmgw(std::string_view line, int& index);

// +CSCA: <sca>[,<tosca>]
struct ServiceCentre {
    std::string address;
    int type = -1;
    bool operator==(const ServiceCentre&) const = default;
};
bool parseCsca(std::string_view line, ServiceCentre& out);

}  // namespace at
