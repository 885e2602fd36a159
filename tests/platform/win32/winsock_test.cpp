/*
 * Looks up names that need no network and checks the returned hostent field by field, including
 * the refusal of empty and null names.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "win32/winsock.h"

namespace {

// Turns the first entry, four raw bytes in network order, into dotted text. The entry must hold at
// least one address.
std::string FirstAddress(const hostent* entry) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, entry->h_addr_list[0], text, sizeof text);
  return text;
}

TEST(GetHostByName, AddressesAndLoopbackNamesNeedNoResolver) {
  struct Case {
    const char* name;
    const char* address;
  };
  for (const Case& c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"10.20.30.40", "10.20.30.40"},
                        Case{"localhost", "127.0.0.1"}, Case{"Box.LocalHost", "127.0.0.1"}}) {
    const hostent* entry = win32::GetHostByName(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    // The name comes back as it was asked for, capitals included.
    EXPECT_STREQ(entry->h_name, c.name);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    EXPECT_EQ(FirstAddress(entry), c.address) << c.name;
    // A null pointer ends the address list.
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
  }
}

TEST(GetHostByName, AnEmptyNameIsNotFound) {
  EXPECT_EQ(win32::GetHostByName(""), nullptr);
  EXPECT_EQ(win32::GetHostByName(nullptr), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

}  // namespace
