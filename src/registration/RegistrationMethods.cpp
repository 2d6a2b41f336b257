#include "registration/RegistrationMethods.h"

#include "protocol/PacketRecords.h"
#include "record/FieldList.h"

namespace registration {

namespace {

Delivery SentIf(bool sent)
{
    return sent ? Delivery::Sent : Delivery::NotSent;
}

} // namespace

Delivery RunModem(RegistrationHost& host, const Packet& record)
{
    FieldList list;
    ReadFields(record, host.TraceDisplayer(), &list, 0);
    return SentIf(host.RunModemSession(list));
}

Delivery RunInternet(RegistrationHost& host, const Packet& record)
{
    FieldList list;
    ReadFields(record, host.TraceDisplayer(), &list, 0);
    return SentIf(host.RunInternetSession(list));
}

Delivery RunEmail(RegistrationHost& host, const Packet&)
{
    return host.SendByEmail(true);
}

Delivery RunMailInCard(RegistrationHost& host, const Packet&)
{
    return SentIf(host.PrintForm(true));
}

Delivery RunFaxForm(RegistrationHost& host, const Packet&)
{
    return SentIf(host.PrintForm(false));
}

int FindMethod(std::string_view code)
{
    for (std::size_t i = 0; i < kMethods.size(); ++i) {
        if (kMethods[i].code == code)
            return static_cast<int>(i);
    }
    return 0;
}

} // namespace registration
