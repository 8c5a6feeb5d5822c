#include "business/PbLibrary.h"

PbLibrary mecPbLibrary()
{
    return PbLibrary{
        &MEC_GetContactCount, &MEC_LoadContacts, &MEC_GetFirstContact, &MEC_GetNextContact,
        &MEC_NewContact,      &MEC_SetContact,   &MEC_DeleteContact,   &MEC_LoadGroup,
        &MEC_GetFirstGroup,   &MEC_GetNextGroup, &MEC_SaveGroup,       &MEC_SetGroup,
        &MEC_DeleteGroup,
    };
}
