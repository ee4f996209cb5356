#include "geometrycore/IGeometryOperation.h"

#include <gtest/gtest.h>

TEST(OperationTypesTest, NamesOfRowsAndLookups)
{
    struct Row
    {
        int type;
        const char* typeName;
        const char* commandName;
    };
    const Row rows[] = {
        {IGeometryOperation::kBox, "Box", "CreateBox"},
        {IGeometryOperation::kSubstract, "Substract", "Subtract"},
        {IGeometryOperation::kUnite, "Unite", "Unite"},
        {IGeometryOperation::kEntityList, "EntityList", "CreateEntityList"},
        {IGeometryOperation::kCreateFaceCoordinateSystem, "CreateFaceCoordinateSystem", "CreateFaceCS"},
        {IGeometryOperation::kFaceCSPlaceHolder, "FaceCSPlaceHolder", "CreateFaceCS"},
        {IGeometryOperation::kCustomGeometryOperation, "CustomGeometryOperation",
         "CreateCustomGeometryOperation"},
        {IGeometryOperation::kPolyhedron, "Polyhedron", "CreateRegularPolyhedron"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(GetOperationTypeName(row.type), row.typeName);
        EXPECT_EQ(GetOperationCommandName(row.type), row.commandName);
        EXPECT_EQ(FindOperationType(row.typeName), row.type);
    }
    EXPECT_EQ(IGeometryOperation::kCustomGeometryOperation, 88);
    // The lookup is exact; command names and other spellings name no row.
    for (const char* name : {"box", "Subtract", "BOX", "", "Box "})
    {
        EXPECT_EQ(FindOperationType(name), -1) << name;
    }
    EXPECT_TRUE(GetOperationTypeName(89).empty());
    EXPECT_TRUE(GetOperationTypeName(-1).empty());
}
