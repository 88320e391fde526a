CREATE TABLE PoblacionDane (Cod_Municipio varchar(5) NOT NULL, Ano varchar(4) NOT NULL, Edad int NOT NULL, Hombre_Urbana int NULL,
	Hombre_Rural int NULL, Mujer_Urbana int NULL, Mujer_Rural int NULL,
	CONSTRAINT PoblacionDane_PK PRIMARY KEY (Cod_Municipio, Ano, Edad))