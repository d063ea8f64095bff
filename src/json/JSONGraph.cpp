#include "JSONGraph.h"

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "JSONArray.h"
#include "JSONObject.h"
#include "JSONValue.h"

namespace kx {
namespace {

// Set while a collection runs: its own releases only touch nodes it has
// already judged, so they must not start another one.
thread_local bool collecting = false;

JSONNode* NodeOf(const JSONUsual& stored) {
  if (auto* o = stored.Get<JSONObjectRef>()) return o->get();
  if (auto* a = stored.Get<JSONArrayRef>()) return a->get();
  if (auto* v = stored.Get<JSONValueRef>()) return v->get();
  return nullptr;
}

}  // namespace

void JSONNode::Release() {
  if (--refs_ == 0)
    JSONGraph::Destroy(this);
  else if (onCycle_)
    JSONGraph::Collect(this);
}

template <class F>
void JSONGraph::Visit(JSONNode* node, bool take, const F& f) {
  auto one = [&](auto& ref) {
    if (!ref) return;
    JSONNode* target = ref.node_;
    if (take) ref.node_ = nullptr;
    f(target);
  };
  switch (node->kind_) {
    case JSONNode::Kind::Value: {
      auto* v = static_cast<JSONValue*>(node);
      if (!NodeOf(v->stored_)) return;
      std::visit(
          [&](auto& held) {
            using H = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<H, JSONObjectRef> || std::is_same_v<H, JSONArrayRef> ||
                          std::is_same_v<H, JSONValueRef>)
              one(held);
          },
          v->stored_.v_);
      if (take) v->stored_ = JSONUsual();
      return;
    }
    case JSONNode::Kind::Object: {
      auto* o = static_cast<JSONObject*>(node);
      for (auto& ref : o->values_) one(ref);
      if (take) {
        o->values_.clear();
        o->keys_.clear();
      }
      return;
    }
    case JSONNode::Kind::Array: {
      auto* a = static_cast<JSONArray*>(node);
      for (auto& ref : a->values_) one(ref);
      if (take) a->values_.clear();
      return;
    }
  }
}

void JSONGraph::Delete(JSONNode* node) {
  switch (node->kind_) {
    case JSONNode::Kind::Value:
      delete static_cast<JSONValue*>(node);
      break;
    case JSONNode::Kind::Object:
      delete static_cast<JSONObject*>(node);
      break;
    case JSONNode::Kind::Array:
      delete static_cast<JSONArray*>(node);
      break;
  }
}

bool JSONGraph::HasEdges(const JSONNode* node) {
  switch (node->kind_) {
    case JSONNode::Kind::Value:
      return NodeOf(static_cast<const JSONValue*>(node)->stored_) != nullptr;
    case JSONNode::Kind::Object:
      return !static_cast<const JSONObject*>(node)->values_.empty();
    case JSONNode::Kind::Array:
      return !static_cast<const JSONArray*>(node)->values_.empty();
  }
  return false;
}

void JSONGraph::Destroy(JSONNode* root) {
  if (!HasEdges(root)) {
    Delete(root);
    return;
  }
  std::vector<JSONNode*> dead{root};
  while (!dead.empty()) {
    JSONNode* node = dead.back();
    dead.pop_back();
    Visit(node, true, [&](JSONNode* child) {
      if (--child->refs_ == 0)
        dead.push_back(child);
      else if (child->onCycle_)
        Collect(child);
    });
    Delete(node);
  }
}

void JSONGraph::Collect(JSONNode* start) {
  if (collecting) return;
  collecting = true;

  // Every node reached from start, with the references to it that do not
  // come from inside the reached part.
  std::unordered_map<JSONNode*, std::int64_t> outside{{start, start->refs_}};
  std::vector<JSONNode*> reached{start};
  for (std::size_t i = 0; i < reached.size(); ++i) {
    Visit(reached[i], false, [&](JSONNode* child) {
      auto [it, fresh] = outside.try_emplace(child, child->refs_);
      if (fresh) reached.push_back(child);
      --it->second;
    });
  }
  const bool startOnCycle = outside[start] < start->refs_;

  // Held from outside, or reached from something that is, stays.
  std::unordered_set<JSONNode*> kept;
  std::vector<JSONNode*> work;
  for (JSONNode* n : reached)
    if (outside[n] > 0 && kept.insert(n).second) work.push_back(n);
  while (!work.empty()) {
    JSONNode* n = work.back();
    work.pop_back();
    Visit(n, false, [&](JSONNode* child) {
      if (kept.insert(child).second) work.push_back(child);
    });
  }

  std::vector<JSONNode*> garbage;
  for (JSONNode* n : reached)
    if (!kept.count(n)) garbage.push_back(n);
  if (garbage.empty()) {
    if (!startOnCycle) start->onCycle_ = false;
    collecting = false;
    return;
  }
  // Hold the garbage while its edges are cut, so nothing is freed midway;
  // afterwards only the hold is left on each of them.
  for (JSONNode* g : garbage) ++g->refs_;
  for (JSONNode* g : garbage) Visit(g, true, [](JSONNode* child) { --child->refs_; });
  collecting = false;
  for (JSONNode* g : garbage)
    if (--g->refs_ == 0) Delete(g);
}

void JSONGraph::Linked(JSONNode* from, JSONNode* to) {
  if (!HasEdges(to)) return;
  // Everything reached from `to`, with the nodes pointing at each.
  std::unordered_map<JSONNode*, std::vector<JSONNode*>> pointedBy{{to, {}}};
  std::vector<JSONNode*> reached{to};
  bool closes = false;
  for (std::size_t i = 0; i < reached.size(); ++i) {
    JSONNode* n = reached[i];
    Visit(n, false, [&](JSONNode* child) {
      auto [it, fresh] = pointedBy.try_emplace(child);
      it->second.push_back(n);
      if (fresh) reached.push_back(child);
      if (child == from) closes = true;
    });
  }
  if (!closes) return;
  // The nodes on a cycle through the new edge are those leading to `from`.
  std::unordered_set<JSONNode*> seen{from};
  std::vector<JSONNode*> work{from};
  while (!work.empty()) {
    JSONNode* n = work.back();
    work.pop_back();
    n->onCycle_ = true;
    for (JSONNode* p : pointedBy[n])
      if (seen.insert(p).second) work.push_back(p);
  }
}

}  // namespace kx
