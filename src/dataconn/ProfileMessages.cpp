/*
 * Maps the outcome of the dialogs' input check, or of a profile store operation, to the language
 * key that the profile screens show. Ok gives nullptr, so the caller shows no message. Several
 * codes share one key: a default or built-in profile both give the cannot-delete text, and every
 * file failure gives the open-config-error text.
 */
#include "dataconn/ProfileMessages.h"

const char* inputCheckMessageKey(ProfileInputCheck check, const ProfileInput& input)
{
    switch (check) {
    case ProfileInputCheck::Ok:
        return nullptr;
    case ProfileInputCheck::NoApn:
        return "SET_MSG_STR_INPUT_APN";
    case ProfileInputCheck::NoDns:
        return "SET_MSG_STR_INPUT_DNS";
    case ProfileInputCheck::NoPdpAddress:
        return "SET_MSG_STR_INPUT_PDP_ADDR";
    // Manual DNS with a main address "1.2.3" gives the DNS key; manual DNS off with a malformed
    // PDP address gives the PDP key.
    case ProfileInputCheck::BadAddress:
        // The address controls give only addresses; a text from elsewhere
        // is asked for again where it was given.
        return input.manualDns && !(isIpv4Text(input.mainDns) && isIpv4Text(input.altDns))
                   ? "SET_MSG_STR_INPUT_DNS"
                   : "SET_MSG_STR_INPUT_PDP_ADDR";
    case ProfileInputCheck::EmptyName:
        return "SET_MSG_STR_CANNOTNULLFILENAME";
    case ProfileInputCheck::NameRepeated:
        return "SET_MSG_STR_FILENAMEREPEAT";
    case ProfileInputCheck::BadApn:
        return "SET_APN_FAILED_STR";
    case ProfileInputCheck::BadCredentials:
        return "SET_MSG_STR_INPUT_CREDENTIALS";
    }
    // Reached only by a value outside the enumerators, which is then treated as Ok.
    return nullptr;
}

const char* profileResultMessageKey(ProfileResult result)
{
    switch (result) {
    case ProfileResult::Ok:
        return nullptr;
    case ProfileResult::NameRepeated:
        return "SET_MSG_STR_FILENAMEREPEAT";
    case ProfileResult::EmptyName:
        return "SET_MSG_STR_CANNOTNULLFILENAME";
    case ProfileResult::IsDefault:
    case ProfileResult::FactoryProfile:
        return "SET_MSG_STR_CANNOTDELETEFILE";
    case ProfileResult::CannotOpen:
    case ProfileResult::Damaged:
    case ProfileResult::NotFound:
    case ProfileResult::Full:
        break;
    }
    return "SET_MSG_STR_OPENCONFIGERROR";
}
