#pragma once

// The records the program shares with the device library are packed
// (#pragma pack(1)), so their fields may lie off their type's alignment.
// gtest's assertions take their arguments by reference, and a reference
// bound to such a field is undefined behaviour (the sanitizer build stops
// there): an assertion on a packed field takes its value.
//     EXPECT_EQ(valueOf(record.index), 3u);

template <class T>
T valueOf(T field)
{
    return field;
}
