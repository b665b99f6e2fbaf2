/*
 * Runs the read queries that decide what an accounting frame may show, leaving the access rules to
 * SQL: compta_droit for the group's flags, dra_attrib for the visibility of a period. The period
 * resolver and the rights reader raise on refusal, so a caller that gets a value back may go on;
 * the list of open periods just comes back empty. Nothing is kept between calls.
 */
#include "accounting/ComptaSession.h"

#include "data/KvPgSql.h"
#include "framework/InfoParams.h"
#include "platform/Exception.h"

namespace ComptaSession {

TComptaPeriode ResoudrePeriode(const TGUID &APeriode) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "SELECT id, datedeb::date::text, datefin::date::text FROM periodeclotures "
            "WHERE id = COALESCE(NULLIF(:periode::uuid, '00000000-0000-0000-0000-000000000000'::uuid), "
            "public.get_current_period_id()) AND public.compta_droit('consulter') "
            "AND (velmor_runtime.dra_attrib('dra_periodeclotures', id) & 8) = 8"),
        true);
    q->ParamByName(QStringLiteral("periode"))->SetAsGuid(APeriode);
    q->Execute();
    // No row means an unknown period, a hidden one or a refused right; the query does not tell
    // them apart, hence the single message.
    if (q->Eof())
        throw Exception(QStringLiteral("Exercice absent ou consultation comptable interdite."));
    TComptaPeriode p;
    p.Id = q->AsUuid(0);
    p.DateDeb = q->AsString(1);
    p.DateFin = q->AsString(2);
    return p;
}

TComptaPeriode ResoudrePeriode(const TGUID &APeriode, TCustomInfoParams &AParams) {
    TComptaPeriode p = ResoudrePeriode(APeriode);
    if (AParams.CodePeriode() != p.Id)
        AParams.SetCodePeriode(p.Id);
    return p;
}

TComptaDroits LireDroits(bool ALettrage) {
    auto q = TKvPgSql::CreateRead(
        ALettrage ? QStringLiteral("SELECT public.compta_droit('consulter'),public.compta_droit('lettrer')")
                  : QStringLiteral("SELECT public.compta_droit('consulter'),public.compta_droit('generer'),"
                                   "public.compta_droit('valider')"),
        true);
    q->Execute();
    // Column 0 is 'consulter' in both queries, so one test serves both; flags that were not asked
    // for stay false.
    if (q->Eof() || !q->AsBoolean(0))
        throw Exception(QStringLiteral("Consultation comptable interdite pour ce groupe."));
    TComptaDroits d;
    if (ALettrage) {
        d.Lettrer = q->AsBoolean(1);
    } else {
        d.Generer = q->AsBoolean(1);
        d.Valider = q->AsBoolean(2);
    }
    return d;
}

QList<TComptaPeriodeOuverte> PeriodesOuvertesCorrection() {
    // IS FALSE also leaves out a period whose flag is null.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT id, nom FROM periodeclotures WHERE compta_cloture IS FALSE "
                       "AND (velmor_runtime.dra_attrib('dra_periodeclotures', id) & 8) = 8 "
                       "ORDER BY datedeb DESC, id"),
        true);
    q->Execute();
    QList<TComptaPeriodeOuverte> periodes;
    for (; !q->Eof(); q->Next())
        periodes.append({q->AsUuid(0), q->AsString(1)});
    return periodes;
}

} // namespace ComptaSession
