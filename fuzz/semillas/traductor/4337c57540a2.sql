CREATE TABLE Portafolio_Servicio (Cod_Institucion varchar(15) NOT NULL, Cod_Servicio varchar(5) NOT NULL,
	Mod_Ambulatoria numeric(1, 0) NULL, Mod_Hospitalaria numeric(1, 0) NULL, Comp_Baja numeric(1, 0) NULL,
	Comp_Media numeric(1, 0) NULL, Comp_Alta numeric(1, 0) NULL,
	CONSTRAINT Portafolio_Servicio_PK PRIMARY KEY (Cod_Institucion, Cod_Servicio))