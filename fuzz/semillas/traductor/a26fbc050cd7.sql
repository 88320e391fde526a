CREATE TABLE SISBEN (Codigo_Municipio varchar(5) NOT NULL, Num_Ficha int NOT NULL, Num_Nucleo int NOT NULL, Num_Orden int NOT NULL,
	Tipo_Doc varchar(2) NULL, Num_Doc varchar(20) NULL, Parentesco int NULL, Estado varchar(2) NULL, PUNTAJE_SISBEN float NULL,
	CONSTRAINT SISBEN_PK PRIMARY KEY (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden))