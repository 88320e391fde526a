CREATE TABLE Servicio_Soat (Cod_Servicio varchar(5) NOT NULL, Cod_Soat varchar(10) NOT NULL,
	CONSTRAINT Servicio_Soat_PK PRIMARY KEY (Cod_Servicio, Cod_Soat),
	CONSTRAINT FK_Servicio_Soat_Soat FOREIGN KEY (Cod_Soat) REFERENCES Soat (Cod_Soat))