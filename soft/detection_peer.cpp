#include "soft/detection_peer.h"

CDetectionPeer& GetDetectionPeer() {
  static CDetectionPeer peer;
  return peer;
}
