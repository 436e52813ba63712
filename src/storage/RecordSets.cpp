/*
 * Binds every record set to one Database and applies the fixed settings, then opens, reopens or
 * closes the sets in groups. Query5 follows the current row of Query4, so the opening and refresh
 * lists both name Query4 first. Query2, Query3, Query9, Query14 and Query15 get no statement here,
 * and of the group methods only closeAll includes them.
 */
#include "storage/RecordSets.h"

RecordSets::RecordSets(Database &database)
    : Query1(database, QStringLiteral("Query1")), Query2(database, QStringLiteral("Query2")),
      Query3(database, QStringLiteral("Query3")), Query4(database, QStringLiteral("Query4")),
      Query5(database, QStringLiteral("Query5")), Query6(database, QStringLiteral("Query6")),
      Query7(database, QStringLiteral("Query7")), Query8(database, QStringLiteral("Query8")),
      Query9(database, QStringLiteral("Query9")), Query10(database, QStringLiteral("Query10")),
      Query12(database, QStringLiteral("Query12")), Query13(database, QStringLiteral("Query13")),
      Query14(database, QStringLiteral("Query14")), Query15(database, QStringLiteral("Query15"))
{
    // The tables' keys break the ties of a sort.
    for (RecordSet *set : {&Query1, &Query2, &Query5, &Query14})
        set->setKeyField(QStringLiteral("ID"));
    Query4.setKeyField(QStringLiteral("Code"));
    Query1.setStatement(QStringLiteral("select * from ZarvoBase"));
    Query1.setCalculatedSumma(true);
    Query2.setCalculatedSumma(true);
    Query4.setStatement(QStringLiteral("Select * from Invoice1"));
    // With a journal row whose Code is 12 this selects the Invoice2 rows whose Sootv is 12. The
    // placeholder must keep the name given as the last argument of setMaster below.
    Query5.setStatement(QStringLiteral("Select * from Invoice2  Where Sootv=:Code"));
    Query5.setCalculatedSumma(true);
    Query5.setMaster(&Query4, QStringLiteral("Code"), QStringLiteral("Code"));
    // The distinct and grouped lists return a single column without repeats, so they need no key
    // field to settle a sort.
    Query6.setStatement(QStringLiteral("Select distinct Sender from Invoice1"));
    Query7.setStatement(QStringLiteral("Select distinct Recipien from Invoice1"));
    Query8.setStatement(QStringLiteral("Select Name from ZarvoBase Group by Name"));
    Query10.setStatement(QStringLiteral("Select Podgroup from ZarvoBase Group by Podgroup"));
    Query12.setStatement(QStringLiteral("Select Firma from ZarvoBase Group by Firma"));
    Query13.setStatement(QStringLiteral("Select Strana from ZarvoBase Group by Strana"));
    Query14.setCalculatedSumma(true);
}

void RecordSets::openAtStartUp()
{
    for (RecordSet *set : {&Query1, &Query4, &Query5, &Query6, &Query7, &Query8, &Query10, &Query12, &Query13})
        set->open();
}

void RecordSets::refreshAll()
{
    for (RecordSet *set : {&Query1, &Query6, &Query7, &Query8, &Query10, &Query12, &Query13, &Query4, &Query5})
        set->refresh();
}

void RecordSets::refreshReferenceLists()
{
    // These four read ZarvoBase; Query6 and Query7 read Invoice1 and so are left out.
    for (RecordSet *set : {&Query8, &Query10, &Query12, &Query13})
        set->refresh();
}

void RecordSets::closeAll()
{
    for (RecordSet *set : {&Query1, &Query2, &Query3, &Query4, &Query5, &Query6, &Query7, &Query8, &Query9, &Query10, &Query12,
                           &Query13, &Query14, &Query15})
        set->close();
}
