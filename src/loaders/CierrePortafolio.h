#pragma once

#include <QString>

namespace kelvora {

// The portfolio entries of institutions that no longer exist, then those of
// inactive institutions, become inactive. Run after the institution register
// and after the institutions' portfolio are loaded.
inline const QString kCierrePortafolio[] = {
    QStringLiteral("Update P Set P.Estado = 'IN' From Portafolio_Servicio as P Left Join Institucion as I On "
                   "I.Cod_Institucion = p.Cod_Institucion Where I.Cod_Institucion Is Null "),
    QStringLiteral("Update P Set P.Estado = 'IN' From Portafolio_Servicio as P Inner Join Institucion as I On "
                   "I.Cod_Institucion = p.Cod_Institucion Where I.Estado = 'IN' And P.Estado <> 'IN' "),
};

} // namespace kelvora
