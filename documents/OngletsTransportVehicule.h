#pragma once
// The controls of the article document editor's "Transporteur" and "Vehicule" tabs: the carrier
// of the goods (a third party of kind 10, linked to the document by LIEN_FACT_TRANSPORT) and the
// client vehicle a repair document is about, with its visit, mileage and condition. The editor's
// operations on them are in FrBaseDocArtOnglets.cpp.

class QPushButton;
class TKvCalcEdit;
class TKvDateEdit;
class TKvMemo;
class TKvTextEdit;
class Tkv7ComboGrid;

struct TOngletsTransportVehicule {
    // Carrier.
    TKvTextEdit *tr_transporteur = nullptr;
    TKvTextEdit *tr_identite = nullptr;
    TKvTextEdit *tr_vehicule = nullptr;
    TKvCalcEdit *tr_ptac = nullptr;
    QPushButton *btTransporteur = nullptr;
    QPushButton *btSupTransporteur = nullptr;
    // Vehicle.
    Tkv7ComboGrid *kvchoixvehic = nullptr;
    TKvDateEdit *VehiDateEntree = nullptr;
    TKvDateEdit *VehDateSortie = nullptr;
    TKvCalcEdit *VehiKilometrage = nullptr;
    TKvCalcEdit *VehiProchainKilo = nullptr;
    TKvMemo *VehiEtat = nullptr;
    TKvMemo *vehireparation = nullptr;
    QPushButton *btfichevehic = nullptr;
    // A vehicle field changed since the document was opened or last saved: only then does the
    // save write the vehicle's visit and mileage.
    bool VehiculeModifie = false;
};
