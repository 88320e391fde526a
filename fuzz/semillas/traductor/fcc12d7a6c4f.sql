CREATE TABLE [dbo].[Municipio] (
	[Cod_Municipio] [varchar] (5) NOT NULL ,
	[Nombre_Municipio] [nvarchar] (60) NOT NULL ,
	[Cod_Departamento] [varchar] (2) NOT NULL ,
	CONSTRAINT [Municipio_PK] PRIMARY KEY CLUSTERED ([Cod_Municipio])
) ON [PRIMARY]