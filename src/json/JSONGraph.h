#pragma once
#include "JSONNode.h"

namespace kx {

// Lifetime of the shared nodes: destruction without recursion, and the
// cycle check behind JSONNode. Only the value model's own code calls it.
class JSONGraph {
 public:
  // After an edge from -> to was added: marks the nodes of every cycle the
  // edge closes, so that losing a reference to any of them later checks
  // whether the cycle is still held from outside.
  static void Linked(JSONNode* from, JSONNode* to);
  // Frees a node whose last reference went, and whatever it alone held,
  // with a work list instead of recursion (trees may be very deep).
  static void Destroy(JSONNode* node);
  // Frees the members of the part reached from a marked node that nothing
  // outside that part holds any more.
  static void Collect(JSONNode* node);
  // Whether the node refers to anything at all.
  static bool HasEdges(const JSONNode* node);

  template <class T>
  static T* Raw(const JSONRef<T>& ref) {
    return static_cast<T*>(ref.node_);
  }

 private:
  // Calls f for every node this one refers to; with take, each reference is
  // handed over to f with its count and the node is left empty.
  template <class F>
  static void Visit(JSONNode* node, bool take, const F& f);
  static void Delete(JSONNode* node);
};

}  // namespace kx
