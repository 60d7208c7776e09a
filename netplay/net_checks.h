// The range of every value a received message may carry.
#pragma once

#include <cstdint>

// values holds the class's count of values (NetValueCount), the stream
// number last; true when each is in its field's range.
bool NetValuesInRange(uint8_t messageClass, const int32_t* values);
// f1 of the acknowledgement of a numbered message.
int32_t NetAckIndexOf(uint8_t messageClass, const int32_t* values);
// Values a message of the class carries, its stream number included.
int32_t NetValueCount(uint8_t messageClass);
// A character id a peer may name: the seats' defaults or a grid character.
bool IsKnownNetCharacter(int32_t id);
// A declared win: the winner's concealed tiles (count of them, the winning
// tile apart), its meld count and the winning tile. True when the tile
// completes the hand by the same test that offers a win on the local table;
// a peer running this build declares nothing else.
bool NetWinCompletes(const int32_t* concealed, int32_t count, int32_t melds, int32_t tile);
