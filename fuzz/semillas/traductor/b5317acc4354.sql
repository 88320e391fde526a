CREATE TABLE Diagnostico (Cod_Dx varchar(4) NOT NULL, Nombre_Dx nvarchar(255) NULL, Tipo_Edad_Inicial int NULL, Edad_Inicial int NULL,
	Tipo_Edad_Final int NULL, Edad_Final int NULL, Sexo varchar(1) NULL, Grupo17 varchar(3) NULL, Grupo183 varchar(3) NULL,
	CONSTRAINT Diagnostico_PK PRIMARY KEY (Cod_Dx))