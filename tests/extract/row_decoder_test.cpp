// Rows decoded straight into records, as the extraction decodes them: the
// column copies and their ranks, the ordering column, the derived values, and
// which refusal a row reports.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "estate/fields.hpp"
#include "extract/bindings.hpp"
#include "extract/row_decoder.hpp"
#include "extract/rows.hpp"
#include "json/mapping.hpp"
#include "json/writer.hpp"

namespace {

namespace bindings = extract::bindings;

// One row decoded by a fresh decoder: the record as the document would write
// it, and the row's error ("" for none).
struct Decoded {
  std::string record;
  std::string error;
  extract::Capture identity;
};

template <class T>
std::string encoded(const T& record) {
  json::Writer w(false);
  json::encode(w, record);
  return w.take();
}

template <class T>
Decoded decodeRow(const extract::Binding& b, std::string_view row) {
  struct Run {
    extract::RowDecoder<T> decoder;
    T record{};
    extract::RowError error;
  } run{extract::RowDecoder<T>(b), T{}, std::nullopt};
  // The row stands under a member of its own, as in a page of results.
  std::string text = R"({"row":)" + std::string(row) + "}";
  text.reserve(text.size() + json::kPadding);
  json::Parser parser;
  auto member = [&run](json::Reader& r, std::string_view, json::Value& v) -> base::Status {
    auto got = run.decoder.row(r, v, run.record);
    if (!got) return std::unexpected(got.error());
    run.error = std::move(*got);
    return {};
  };
  auto st = json::readText(parser, text, json::Strictness::Response, member);
  EXPECT_TRUE(st.has_value()) << row << ": " << (st ? "" : st.error().text);
  return {encoded(run.record), run.error ? run.error->text : "", run.decoder.identity()};
}

// The record a row should give, written as the document's JSON (members left
// out keep their zero value).
template <class T>
std::string record(const std::string& text) {
  std::string padded = text;
  padded.reserve(padded.size() + json::kPadding);
  json::Parser parser;
  auto d = json::decodeText<T>(parser, padded, json::Strictness::Document);
  EXPECT_TRUE(d.has_value()) << text;
  return d ? encoded(*d) : "";
}

template <class T>
struct Case {
  std::string row;
  std::string want;  // the record, as JSON
  std::string error = "";
};

template <class T>
void check(const extract::Binding& b, std::initializer_list<Case<T>> cases) {
  for (const auto& c : cases) {
    Decoded got = decodeRow<T>(b, c.row);
    EXPECT_EQ(got.record, record<T>(c.want)) << b.entity << " " << c.row;
    EXPECT_EQ(got.error, c.error) << b.entity << " " << c.row;
  }
}

TEST(RowDecoder, NodesCopyIdentifierAndUnmanagedColumns) {
  check<estate::Node>(
      bindings::kNodes,
      {
          {R"({"NodeID":7,"UnManaged":true,"UnManageFrom":"2024-01-01"})",
           R"({"id":7,"in_maintenance":true,"unmanage_from":"2024-01-01"})"},
          {R"({"NodeID":7,"Caption":"core","IPAddress":"10.0.0.1","DNS":"c.example","SysObjectID":"1.3","ObjectSubType":"SNMP"})",
           R"({"id":7,"caption":"core","ip_address":"10.0.0.1","dns":"c.example","sys_object_id":"1.3","object_subtype":"SNMP"})"},
          // A row without columns leaves the record as it is.
          {"null", "{}"},
          // Columns that reach no field are read and dropped.
          {R"({"NodeID":1,"Extra":[1,{"a":null}],"Status":2})", R"({"id":1,"status":2})"},
      });
}

TEST(RowDecoder, EntityCopySteps) {
  check<estate::Volume>(bindings::kVolumes,
                        {
                            {R"({"VolumeID":1,"Caption":"C:","Size":10.5,"VolumeSpaceUsed":2})",
                             R"({"id":1,"name":"C:","size_bytes":10.5,"used_bytes":2})"},
                            // A copy outranks the column of the same key, in either order.
                            {R"({"Name":"old","Caption":"new"})", R"({"name":"new"})"},
                            {R"({"Caption":"new","Name":"old"})", R"({"name":"new"})"},
                            // A refused value under a key that a copy then fills is no error.
                            {R"({"Name":5,"Caption":"C:"})", R"({"name":"C:"})"},
                            {R"({"Caption":"C:","Name":5})", R"({"name":"C:"})"},
                        });
  check<estate::Interface>(
      bindings::kInterfaces,
      {
          {R"({"InterfaceID":3,"Index":2,"Alias":"up","TypeName":"eth","Speed":100.5})",
           R"({"id":3,"if_index":2,"if_alias":"up","if_type":"eth","if_speed":100.5})"},
      });
  check<estate::CustomPoller>(
      bindings::kCustomPollers,
      {
          {R"({"CustomPollerID":"a-b","UniqueName":"cpu","Format":"Gauge","PollerType":"Node"})",
           R"({"id":"a-b","name":"cpu","value_type":"Gauge","target_kind":"Node"})"},
      });
  check<estate::Group>(bindings::kGroups,
                       {
                           {R"({"ContainerID":4,"Name":"Core"})", R"({"id":4,"name":"Core"})"},
                       });
}

TEST(RowDecoder, CompositeOrderNamesNoColumn) {
  const std::string row =
      R"({"ContainerID":1,"MemberPrimaryID":2,"MemberEntityType":"Orion.Nodes"})";
  Decoded got = decodeRow<extract::ContainerMemberRow>(bindings::kGroupMembers, row);
  EXPECT_EQ(got.record,
            record<extract::ContainerMemberRow>(
                R"({"container_id":1,"member_primary_id":2,"member_entity_type":"Orion.Nodes"})"));
  EXPECT_FALSE(got.identity.present);
}

TEST(RowDecoder, OrderingColumnThatReachesNoField) {
  // NCM.EntityPhysical is ordered by EntityID, which no field of the row takes.
  Decoded got = decodeRow<extract::PhysicalEntityRow>(bindings::kPhysicalEntities,
                                                      R"({"EntityID":12,"Serial":"S1"})");
  EXPECT_EQ(got.record, record<extract::PhysicalEntityRow>(R"({"serial":"S1"})"));
  EXPECT_TRUE(got.identity.present);
  EXPECT_TRUE(got.identity.integer);
  EXPECT_EQ(got.identity.number, 12);
  // Where the ordering column reaches a field, it is part of the record.
  EXPECT_FALSE(decodeRow<estate::Node>(bindings::kNodes, R"({"NodeID":7})").identity.present);
}

TEST(RowDecoder, SubnetCIDRText) {
  const std::string refused = "json: cannot unmarshal number into string (field cidr)";
  check<estate::Subnet>(
      bindings::kSubnets,
      {
          {R"({"Address":"10.1.0.0","CIDR":16})", R"({"cidr":"10.1.0.0/16"})"},
          {R"({"Address":null,"CIDR":24})", R"({"cidr":"/24"})"},
          {R"({"Address":"10.2.0.0","CIDR":null})", R"({"cidr":"10.2.0.0/0"})"},
          // Without the text, the raw prefix stays under "cidr", where the text
          // field takes a string and refuses a number.
          {R"({"Address":12,"CIDR":24})", "{}", refused},
          {R"({"Address":"10.3.0.0","CIDR":24.5})", "{}", refused},
          {R"({"Address":"10.3.0.0","CIDR":"24"})", R"({"cidr":"24"})"},
          {R"({"CIDR":24})", "{}", refused},
          {R"({"Address":"10.3.0.0","CIDR":true})", "{}",
           "json: cannot unmarshal bool into string (field cidr)"},
          {R"({"Address":"a<b>&"})", "{}"},
          {R"({"SubnetId":5,"Address":"10.0.0.0","CIDR":8,"FriendlyName":"lab","VLAN":"7","Location":"HQ"})",
           R"({"id":5,"cidr":"10.0.0.0/8","name":"lab","vlan":"7","site":"HQ"})"},
      });
}

TEST(RowDecoder, AlertConditionListsAndAction) {
  check<estate::Alert>(
      bindings::kAlerts,
      {
          // Empty or null texts give no list; a text gives a one-element list.
          {R"({"AlertID":9,"ObjectType":"Node","Trigger":"","Reset":null,"NotificationSettings":"mail a<b"})",
           R"({"id":9,"object_kind":"Node","notification_actions":[{"medium":"settings","recipient":"mail a<b"}]})"},
          {R"({"Trigger":"a \"q\"","Reset":"b","NotificationSettings":5})",
           R"({"trigger_conditions":["a \"q\""],"reset_conditions":["b"]})"},
          // The derived lists outrank members of the same key.
          {R"({"Trigger":"t","trigger_conditions":["x"],"reset_conditions":["y"]})",
           R"({"trigger_conditions":["t"],"reset_conditions":["y"]})"},
      });
}

TEST(RowDecoder, TheRowErrorIsThatOfTheFirstKey) {
  check<estate::Volume>(bindings::kVolumes,
                        {
                            {R"({"VolumeID":1,"Type":5})", R"({"id":1})",
                             "json: cannot unmarshal number into string (field type)"},
                            // Two refusals: the key first in byte order ("index" before "type")
                            // names the row's error, whatever the column order.
                            {R"({"Type":5,"Index":"2"})", "{}",
                             "json: cannot unmarshal string into integer (field index)"},
                            {R"({"Index":"2","Type":5})", "{}",
                             "json: cannot unmarshal string into integer (field index)"},
                            // A later value of the same rank decodes over a refused one.
                            {R"({"Type":5,"Type":"NTFS"})", R"({"type":"NTFS"})"},
                        });
}

TEST(RowDecoder, EachRowHasItsOwnError) {
  // One decoder over several rows, as over a page: a refusal does not carry over.
  extract::RowDecoder<estate::Volume> decoder(bindings::kVolumes);
  std::string text = R"({"rows":[{"Type":5},{"Type":"NTFS"},{"Index":1.5}]})";
  text.reserve(text.size() + json::kPadding);
  struct Run {
    extract::RowDecoder<estate::Volume>* decoder;
    std::vector<std::string> errors;
  } run{&decoder, {}};
  json::Parser parser;
  auto element = [&run](json::Reader& r, json::Value& el) -> base::Status {
    estate::Volume volume;
    auto got = run.decoder->row(r, el, volume);
    if (!got) return std::unexpected(got.error());
    run.errors.push_back(*got ? (*got)->text : "");
    return {};
  };
  auto member = [&element](json::Reader& r, std::string_view, json::Value& v) -> base::Status {
    bool none = false;
    return json::walkList(r, v, "list", nullptr, element, none);
  };
  auto st = json::readText(parser, text, json::Strictness::Response, member);
  ASSERT_TRUE(st.has_value()) << st.error().text;
  EXPECT_EQ(run.errors,
            (std::vector<std::string>{
                "json: cannot unmarshal number into string (field type)", "",
                "json: cannot unmarshal number into integer: not an integer literal within the "
                "64-bit signed range (field index)"}));
}

}  // namespace
