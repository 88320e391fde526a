-- Seed rows of a new installation: municipalities, administrator types and
-- the general parameters. The user comes from the installer, with its own
-- password.

INSERT INTO Municipio (Cod_Municipio, Nombre_Municipio, Cod_Departamento) VALUES ('05001', 'Medellín', '05')
GO
INSERT INTO Municipio (Cod_Municipio, Nombre_Municipio, Cod_Departamento) VALUES ('05088', 'Bello', '05')
GO
INSERT INTO Municipio (Cod_Municipio, Nombre_Municipio, Cod_Departamento) VALUES ('05360', 'Itagüí', '05')
GO
INSERT INTO Municipio (Cod_Municipio, Nombre_Municipio, Cod_Departamento) VALUES ('11001', 'Bogotá, D.C.', '11')
GO
INSERT INTO Municipio (Cod_Municipio, Nombre_Municipio, Cod_Departamento) VALUES ('76001', 'Cali', '76')
GO
INSERT INTO Municipio (Cod_Municipio, Nombre_Municipio, Cod_Departamento) VALUES ('54001', 'Cúcuta', '54')
GO
INSERT INTO Tipo_EAS (Cod_Tipo_EAS, Tipo_EAS) VALUES (1, 'CONTRIBUTIVO')
GO
INSERT INTO Tipo_EAS (Cod_Tipo_EAS, Tipo_EAS) VALUES (2, 'SUBSIDIADO')
GO
INSERT INTO Tipo_EAS (Cod_Tipo_EAS, Tipo_EAS) VALUES (3, 'CAJA DE COMPENSACIÓN')
GO
INSERT INTO Otros_Parametros (Cod_Municipio, Tipo_Sisben) VALUES ('05001', 'TXT')
GO
INSERT INTO Soat (Cod_Soat, Nombre_Soat) VALUES ('39145', 'Consulta médica general')
GO
INSERT INTO Soat (Cod_Soat, Nombre_Soat) VALUES ('39146', 'Consulta médica especializada')
GO
INSERT INTO Soat (Cod_Soat, Nombre_Soat) VALUES ('19101', 'Radiografía de tórax')
GO
INSERT INTO Soat (Cod_Soat, Nombre_Soat) VALUES ('19305', 'Vacunación')
GO
