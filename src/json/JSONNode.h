#pragma once
#include <cstdint>
#include <utility>

namespace kx {

class JSONGraph;

// Common part of JSONValue, JSONObject and JSONArray: an intrusive reference
// count. Values are shared by reference, so a container may end up inside
// itself. Such cycles cannot free themselves by counting alone: the edge
// that closes one is found when it is added, the nodes on the cycle are
// marked, and whenever a marked node loses a reference the part of the tree
// it reaches is checked for nodes that nothing outside that part holds any
// more; those are emptied and freed (JSONGraph.cpp). Freeing never recurses,
// however deep the tree. The counts are not atomic: a tree is used by one
// thread at a time.
class JSONNode {
 public:
  JSONNode(const JSONNode&) = delete;
  JSONNode& operator=(const JSONNode&) = delete;

 protected:
  enum class Kind : std::uint8_t { Value, Object, Array };
  explicit JSONNode(Kind kind) : kind_(kind) {}
  ~JSONNode() = default;

 private:
  friend class JSONGraph;
  template <class>
  friend class JSONRef;

  void Retain() { ++refs_; }
  void Release();

  std::uint32_t refs_ = 0;
  Kind kind_;
  bool onCycle_ = false;
};

// Owning reference to a JSONValue, JSONObject or JSONArray; empty stands for
// "none". Copies share the node.
template <class T>
class JSONRef {
 public:
  JSONRef() = default;
  // Takes a share of a node made with new (see the New functions).
  explicit JSONRef(T* node) : node_(node) {
    if (node_) node_->Retain();
  }
  JSONRef(const JSONRef& other) : node_(other.node_) {
    if (node_) node_->Retain();
  }
  JSONRef(JSONRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  JSONRef& operator=(JSONRef other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~JSONRef() { reset(); }

  void reset() {
    // Cleared before the release so that whatever the release sets off
    // never sees this reference still pointing at the node.
    if (JSONNode* n = std::exchange(node_, nullptr)) n->Release();
  }
  T* get() const { return static_cast<T*>(node_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return node_ != nullptr; }
  friend bool operator==(const JSONRef& a, const JSONRef& b) { return a.node_ == b.node_; }

 private:
  friend class JSONGraph;
  // The node is kept as its common part so that a reference can be declared,
  // copied and dropped where T is still incomplete.
  JSONNode* node_ = nullptr;
};

class JSONValue;
class JSONObject;
class JSONArray;
using JSONValueRef = JSONRef<JSONValue>;
using JSONObjectRef = JSONRef<JSONObject>;
using JSONArrayRef = JSONRef<JSONArray>;

}  // namespace kx
