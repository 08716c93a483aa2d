#include "app/uDMTemp.h"

#include "platform/db/DbConnection.h"

TDMT *DMT = nullptr;

TDMT::TDMT() : TCommDMBase()
{
    setDesignTimeValues();
}

TDMT::TDMT(std::unique_ptr<DbConnection> connection) : TCommDMBase(std::move(connection))
{
    setDesignTimeValues();
}

void TDMT::setDesignTimeValues()
{
    // An inert text: no flow connects before a branch's host and file replace it.
    ownConnection().setDatabase(QStringLiteral("C:\\TOLVANE\\Kavro2012U\\DB\\KAVRO2012.FDB"));
}

ScopedDMT::ScopedDMT() : dmt_(std::make_unique<TDMT>())
{
    DMT = dmt_.get();
}

ScopedDMT::~ScopedDMT()
{
    DMT = nullptr;
    dmt_.reset();
}
