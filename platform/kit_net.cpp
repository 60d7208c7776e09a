// kit_net.cpp - TCP meeting and UDP datagrams.
#include "platform/kit.h"
#include "platform/kit_internal.h"

int ConnectTcp(Ipv4Address, int) { return -1; }
int StartTcpListening(int) { return -1; }
int StopTcpListening() { return -1; }
int TakeAcceptedTcpConnection() { return -1; }
int GetTcpPeerAddress(int, Ipv4Address*) { return -1; }
int OpenUdpSocket(int) { return -1; }
int SendUdpDatagram(int, Ipv4Address, int, const void*, int) { return -1; }
int ReceiveUdpDatagram(int, Ipv4Address*, int*, void*, int, int) { return -1; }
int IsUdpDatagramWaiting(int) { return -1; }
int SetNetBindAddress(const char*) { return -1; }

void KitNetShutdown() {}
