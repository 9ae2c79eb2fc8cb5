/*
 * Ties one query to an object's lifetime: the SQL goes in first, since bind needs its parameters,
 * then prepare and open.
 */
#include "reports/open_query.h"

#include "data/zyn_alias.h"

namespace ledgrix::reports {

OpenQuery::OpenQuery(const QString& name, const QString& sql, const std::function<void(db::Query&)>& bind)
    : m_query(name, data::zynAlias()) {
    m_query.setSql(sql);
    bind(m_query);
    m_query.prepare();
    m_query.open();
}

OpenQuery::~OpenQuery() {
    m_query.close();
    m_query.unprepare();
}

}  // namespace ledgrix::reports
