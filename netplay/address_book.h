// The address book of network play: the host address and port as the digits
// the set-up pages show and edit, kept in "DAT\ADDRESS.txt".
#pragma once

#include <cstdint>

struct AddressBookDigits {
  int32_t address[12];  // three digits per octet, octet 1 first, hundreds first
  int32_t port[5];      // ten-thousands first
};

extern AddressBookDigits AddressBook;

int32_t AddressOctet(int octet);          // octet 1..4 from its three digits
int32_t AddressPort();                    // the port from its five digits
void SetAddressOctet(int octet, int32_t value);  // 0..999 split into three digits
void SetAddressPort(int32_t value);              // 0..99999 split into five digits
