-- Rows of the demonstration installation only: institutions of the
-- department that already have their new codes and remember their old ones,
-- and records that still carry old codes, so that the homologation tasks
-- have something to move.

INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion, Cod_Municipio, Naturaleza, Fecha_Sistema, Telefono, Cod_Institucion_Ant) VALUES ('050010123401', 'Clínica Señora de Fátima', '05001', 2, '2019-06-14 08:30:00', '4445566', '0500101234')
GO
INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion, Cod_Municipio, Naturaleza, Telefono, Cod_Institucion_Ant) VALUES ('050010123402', 'Clínica Señora de Fátima - Sede Norte', '05001', 2, '4445567', '0500101299')
GO
INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion, Cod_Municipio, Naturaleza, Cod_Institucion_Ant) VALUES ('050880880101', 'Hospital Marco Fidel Suárez', '05088', 1, '0508808801')
GO
INSERT INTO Institucion (Cod_Institucion, Nombre_Institucion, Cod_Municipio, Naturaleza) VALUES ('053600999901', 'Centro de Salud que ya no presta servicios', '05360', 1)
GO
INSERT INTO Sangre (Consecutivo, Cod_Institucion, Fecha) VALUES (1, '0500101299', '2020-02-03 00:00:00')
GO
INSERT INTO Referencia (Consecutivo, Cod_Institucion_Solicitante, Cod_Institucion_Destino, Cod_Institucion_Responsable, Fecha) VALUES (1, '0508808801', '0500101234', '0500101234', '2020-02-04 00:00:00')
GO
INSERT INTO Rips_Consulta (COD_IPS, NUM_FACTURA) VALUES ('0500101299', 'FV-1001')
GO
INSERT INTO Rips_Procedimiento (COD_IPS, NUM_FACTURA) VALUES ('0500101299', 'FV-1002')
GO
INSERT INTO Rips_Medicamentos (COD_IPS, NUM_FACTURA) VALUES ('0508808801', 'FV-2001')
GO
INSERT INTO Rips_Remision_Archivos (Cod_Prestador, Remision, Archivo) VALUES ('0500101299', 'R-01', 'AC0001')
GO
