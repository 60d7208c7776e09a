/*
 * Turns the address book's single digits into whole numbers and back: octet n (1..4) uses the
 * three digits from (n-1)*3, hundreds first, and the port uses five; an octet outside 1..4 reads 0
 * and writes nothing.
 */
#include "netplay/address_book.h"

AddressBookDigits AddressBook;

int32_t AddressOctet(int octet) {
  if (octet < 1 || octet > 4) return 0;
  const int32_t* d = &AddressBook.address[(octet - 1) * 3];
  return d[0] * 100 + d[1] * 10 + d[2];
}

int32_t AddressPort() {
  const int32_t* p = AddressBook.port;
  return p[0] * 10000 + p[1] * 1000 + p[2] * 100 + p[3] * 10 + p[4];
}

void SetAddressOctet(int octet, int32_t v) {
  if (octet < 1 || octet > 4) return;
  int32_t* d = &AddressBook.address[(octet - 1) * 3];
  // Splitting 255 gives 2, 5, 5.
  d[0] = v / 100;
  d[1] = (v / 10) % 10;
  d[2] = v % 10;
}

void SetAddressPort(int32_t v) {
  int32_t* p = AddressBook.port;
  p[0] = v / 10000;
  p[1] = (v / 1000) % 10;
  p[2] = (v / 100) % 10;
  p[3] = (v / 10) % 10;
  p[4] = v % 10;
}
