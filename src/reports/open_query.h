#pragma once
// A query a report reads through once: its SQL set, its parameters bound, then
// prepared and opened on construction; closed and unprepared when it goes out
// of scope, so an early return or a throw leaves no cursor behind.

#include "platform/db/dataset.h"

#include <QString>
#include <functional>

namespace ledgrix::reports {

class OpenQuery {
public:
    // `bind` sets the parameters `sql` names before the query is prepared.
    OpenQuery(const QString& name, const QString& sql, const std::function<void(db::Query&)>& bind);
    ~OpenQuery();
    OpenQuery(const OpenQuery&) = delete;
    OpenQuery& operator=(const OpenQuery&) = delete;

    db::Query& operator*() { return m_query; }
    db::Query* operator->() { return &m_query; }
    const db::Query& operator*() const { return m_query; }
    const db::Query* operator->() const { return &m_query; }

private:
    db::Query m_query;
};

}  // namespace ledgrix::reports
