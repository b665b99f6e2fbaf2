#pragma once
// TinfoCharge: one charge document linked to a purchase invoice, an import file or a production
// document, as the charge grids and the charge document editor exchange it. The editor works on
// this record instead of a database row; the receiving document writes it at its own save.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>

struct TinfoCharge {
    bool Fmodifuser = false; // changed since loading and not saved yet
    int fTypelIaison = 0;    // link type (10 to 13)
    TGUID fCode;             // the charge document; empty while it is not saved
    TGUID fCodecat;
    QString fcategorie;
    TGUID fCodeCli;
    QString fcatClient;
    QString fCodeClient;
    QString fRaisonSociale;
    QString fAdresse;
    QString fNumfact;
    TDateTime fDatefact = 0;
    QString fDesignation;
    TGUID fcoderegl;
    QString fCodeReglement;
    QString fModeReglement;
    double fMontantHt = 0;
    double fTotalDevise = 0;
    double FTva = 0;
    double FTTC = 0;
    double Fmontantpaye = 0;
    double FmonaieVersee = 0; // cash given: the editor's only, no grid column
    double FmonaieRendue = 0; // change returned: likewise
    QString fref1, fref2, fref3, fref4, fref5;
    QString fcpnocompte;
    QString fcpcodeaux;
    bool FTypeCharge = false; // split by quantity (otherwise by value)
};
